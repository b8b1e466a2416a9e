#include "playback/transport.h"

namespace ravnel {

Transport::Transport(PlaylistColumns& playlist, MediaPlayer& player, int32_t& playingIndex)
    : playlist_(playlist), player_(player), playingIndex_(playingIndex) {}

std::optional<StartedRow> Transport::playCurrentRow() {
  return ravnel::playCurrentRow(playlist_, player_, playingIndex_);
}

std::optional<StartedRow> Transport::endOfStream() {
  const std::optional<int> next = rowAfterEnd(playingIndex_, playlist_.count());
  if (!next) return std::nullopt;
  return playRow(*next);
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
  if (row < 0 || row >= playlist_.count()) return std::nullopt;
  playlist_.List9.setCurrentRow(row);
  return playCurrentRow();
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
