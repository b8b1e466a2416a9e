#include "playback/play_routine.h"

#include "text/paths.h"

namespace ravnel {

std::optional<StartedRow> playCurrentRow(PlaylistColumns& playlist, MediaPlayer& player, int32_t& playingIndex) {
  if (playlist.count() == 0) return std::nullopt;
  if (playlist.List9.currentRow() == StringList::kNoRow) playlist.List9.setCurrentRow(0);
  const int row = playlist.List9.currentRow();
  // Rewind, then load: the order the window has always used. After endOfStream the player lets
  // the rewind lapse because a file follows at once (see MediaPlayer::setCurrentPosition).
  player.setCurrentPosition(0.0);
  player.setFileName(std::string(playlist.Path1.at(row)));
  playingIndex = row;
  return StartedRow{row, std::string(playlist.Path1.at(row)), folderLabel(playlist.Dirpath.at(row))};
}

std::optional<int> rowAfterEnd(int32_t playingIndex, int rowCount) {
  const int64_t next = static_cast<int64_t>(playingIndex) + 1;
  if (next < 0) return std::nullopt;
  if (next == rowCount) return 0;
  if (next < rowCount) return static_cast<int>(next);
  return std::nullopt;
}

std::optional<int> rowBefore(int32_t playingIndex, int rowCount) {
  if (rowCount <= 0) return std::nullopt;
  if (playingIndex <= 0 || playingIndex > rowCount) return rowCount - 1;
  return static_cast<int>(playingIndex) - 1;
}

}  // namespace ravnel
