#pragma once
// Starting a playlist row, and what follows when a file ends.
#include "playback/media_player.h"
#include "playlist/playlist_columns.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ravnel {

struct StartedRow {
  int row = 0;
  std::string fullPath;     // for Label2
  std::string folderLabel;  // for Label6: the folder's last component, upper-cased
};

// Plays the playlist's current row (row 0 when none is current): rewinds the player, gives it the
// row's path, and records the row in playingIndex. Nothing when the playlist is empty.
// Run from endOfStream, this is the gapless advance; it relies on the player's rewind-then-load
// contract (MediaPlayer::setCurrentPosition): the rewind of the file that just ended, followed at
// once by the next path, must not restart the ended file's tail.
std::optional<StartedRow> playCurrentRow(PlaylistColumns& playlist, MediaPlayer& player, int32_t& playingIndex);

// The row to play when the file of playingIndex has ended: the next one, row 0 after the last, or
// nothing when rows were removed so that playingIndex is past the end (playback then rests).
std::optional<int> rowAfterEnd(int32_t playingIndex, int rowCount);

// The row before the one of playingIndex, the last before the first, and the last too when rows
// were removed so that playingIndex is past the end. Nothing when the playlist is empty.
std::optional<int> rowBefore(int32_t playingIndex, int rowCount);

}  // namespace ravnel
