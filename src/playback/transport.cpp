#include "playback/transport.h"

namespace ravnel {

Transport::Transport(PlaylistColumns& playlist, MediaPlayer& player, int32_t& playingIndex)
    : playlist_(playlist), player_(player), playingIndex_(playingIndex) {}

// Each start the user asks for begins a new round of rows that could not be opened.
std::optional<StartedRow> Transport::playCurrentRow() {
  unopenedInARow_ = 0;
  return ravnel::playCurrentRow(playlist_, player_, playingIndex_);
}

std::optional<StartedRow> Transport::endOfStream() {
  unopenedInARow_ = 0;  // the file played
  const std::optional<int> next = rowAfterEnd(playingIndex_, playlist_.count());
  if (!next) return std::nullopt;
  return start(*next);
}

std::optional<StartedRow> Transport::openFailed() {
  // The player stops on a file it cannot open and says why; had it only told that, the playlist
  // would rest here for one bad row. It goes on instead, as a file's end does, until a whole round
  // has failed.
  if (++unopenedInARow_ >= playlist_.count()) return std::nullopt;
  const std::optional<int> next = rowAfterEnd(playingIndex_, playlist_.count());
  if (!next) return std::nullopt;
  return start(*next);
}

std::optional<StartedRow> Transport::next() {
  if (playlist_.count() == 0) return std::nullopt;
  return playRow(rowAfterEnd(playingIndex_, playlist_.count()).value_or(0));
}

std::optional<StartedRow> Transport::previous() {
  const std::optional<int> before = rowBefore(playingIndex_, playlist_.count());
  if (!before) return std::nullopt;
  return playRow(*before);
}

std::optional<StartedRow> Transport::playRow(int row) {
  unopenedInARow_ = 0;
  return start(row);
}

std::optional<StartedRow> Transport::start(int row) {
  if (row < 0 || row >= playlist_.count()) return std::nullopt;
  playlist_.List9.setCurrentRow(row);
  return ravnel::playCurrentRow(playlist_, player_, playingIndex_);
}

void Transport::play() {
  if (!nothingLoaded()) player_.play();
}

void Transport::pause() {
  if (!nothingLoaded()) player_.pause();
}

void Transport::togglePlayPause() {
  if (player_.playState() == MediaPlayer::PlayState::Playing)
    pause();
  else
    play();
}

void Transport::stopAndRewind() {
  player_.stop();
  player_.setCurrentPosition(0.0);
}

DeleteOutcome Transport::removeSelectedRow() { return DeleteItem(playlist_); }

}  // namespace ravnel
