#pragma once
// The playlist's transport: what Enter, the end of a file, Next, Previous, Play, Pause, Stop and
// the Delete key do to the player and to the playing row. The window owns the playlist, the player
// and PlayingIndex, and shows the row a call started; the rules for them live here.
#include "playback/media_player.h"
#include "playback/play_routine.h"
#include "playlist/delete_item.h"
#include "playlist/playlist_columns.h"

#include <cstdint>
#include <optional>

namespace ravnel {

class Transport {
 public:
  // Each outlives the transport. playingIndex is the playlist row most recently started.
  Transport(PlaylistColumns& playlist, MediaPlayer& player, int32_t& playingIndex);

  // The play routine (Enter, a double-click): the current row, row 0 when none is current.
  // Nothing on an empty playlist.
  std::optional<StartedRow> playCurrentRow();
  // The file of playingIndex has ended: the next row, the first after the last. Nothing, and
  // playback rests, when removed rows left playingIndex at or past the end.
  std::optional<StartedRow> endOfStream();
  // The player could not open the file given it: as at the end of a file, unless every row tried
  // since the last one that played (or the last the user chose) could not be opened either; then
  // playback rests on this one.
  std::optional<StartedRow> openFailed();
  // Next: as at the end of a file, but the first row where that would rest.
  std::optional<StartedRow> next();
  // Previous: the row before, the last before the first and when playingIndex is past the end.
  std::optional<StartedRow> previous();
  // Selects row and plays it; nothing for a row that is not there.
  std::optional<StartedRow> playRow(int row);

  bool nothingLoaded() const { return player_.fileName().empty(); }
  void play();             // the loaded file plays on; nothing before a file was given
  void pause();            // likewise
  void togglePlayPause();  // pause while playing, else play
  void stopAndRewind();    // stop and back to the start, loaded or not

  // The Delete key: removes the selected row. The playing file goes on and playingIndex keeps its
  // number, so the advance then goes by the stored row.
  DeleteOutcome removeSelectedRow();

 private:
  PlaylistColumns& playlist_;
  MediaPlayer& player_;
  int32_t& playingIndex_;
  int unopenedInARow_ = 0;  // rows that could not be opened, one after another, since one played

  std::optional<StartedRow> start(int row);  // playRow, going on with the round
};

}  // namespace ravnel
