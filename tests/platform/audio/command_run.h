#pragma once
// A randomised run of the commands a window and the desktop give the player, as fast as they
// come: relative seeks (MPRIS Seek), absolute ones (SetPosition), Pause, Play, Stop (the stop
// button: stop, then rewind), a new row and the next row (the play routine: rewind, then load),
// and the window's own advance at each end of a file. Beside the player it keeps what the last
// command asked for, so a test can check the player's state against it after any stretch.
//
// The seed is printed; RAVNEL_COMMAND_SEED=N replays a run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "playback/media_player.h"

namespace ravnel::testing {

class CommandRun {
 public:
  using PlayState = MediaPlayer::PlayState;
  struct Row {
    std::string path;
    double seconds;             // the file's length
    std::vector<double> hertz;  // the tone of each of its seconds
    double hertzAt(double at) const { return hertz[std::min(hertz.size() - 1, static_cast<std::size_t>(at))]; }
  };
  enum class Kind { Seek, SetPosition, Pause, Play, Stop, NewRow, Next };

  // Starts the player on row 0. `defaultSeed` unless RAVNEL_COMMAND_SEED names another.
  CommandRun(MediaPlayer& player, std::vector<Row> rows, std::uint32_t defaultSeed)
      : player_(player), rows_(std::move(rows)), seed_(chosenSeed(defaultSeed)), random_(seed_) {
    std::printf("command run seed %u (RAVNEL_COMMAND_SEED=%u replays it)\n", seed_, seed_);
    load(0);
  }

  std::uint32_t seed() const { return seed_; }

  // One command, picked at random (seeks weigh most: a burst of them is what a desktop sends).
  Kind step() {
    static constexpr Kind kinds[] = {Kind::Seek,  Kind::Seek, Kind::Seek, Kind::SetPosition, Kind::SetPosition,
                                     Kind::Pause, Kind::Play, Kind::Stop, Kind::NewRow,      Kind::Next};
    const Kind kind = kinds[pick(std::size(kinds))];
    give(kind);
    return kind;
  }

  // One command of the test's choosing.
  void give(Kind kind) {
    if (kind != Kind::Pause && kind != Kind::Play) joined_ = false;
    apply(kind);
  }

  // The window's advance at the end of a file (its EndOfStream handler).
  void advance() {
    load((row_ + 1) % rows_.size());
    target_.reset();  // at 0, but only once the tail of the file before has played
    joined_ = true;
    ++advances_;
  }

  // True with probability `p`.
  bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  // The output played some frames: where the player is is no longer known to the model.
  void played() { target_.reset(); }

  // What the last command asked for.
  PlayState state() const { return state_; }
  const Row& row() const { return rows_[row_]; }
  // Where the player must be, while nothing has played since the command that put it there.
  std::optional<double> target() const { return target_; }
  int advances() const { return advances_; }
  // The file playing was joined behind the tail of the one before, which may still be playing.
  bool joined() const { return joined_; }
  const std::string& last() const { return last_; }

 private:
  static std::uint32_t chosenSeed(std::uint32_t fallback) {
    const char* given = std::getenv("RAVNEL_COMMAND_SEED");
    return given ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10)) : fallback;
  }

  double clamped(double seconds) const { return std::clamp(seconds, 0.0, row().seconds); }

  void seekTo(double seconds) {
    const double at = clamped(seconds);
    player_.setCurrentPosition(at);
    target_ = at;
  }

  void load(std::size_t row) {
    row_ = row;
    player_.setCurrentPosition(0.0);
    player_.setFileName(rows_[row_].path);
    state_ = PlayState::Playing;
    target_ = 0.0;
  }

  void apply(Kind kind) {
    char text[80];
    switch (kind) {
      case Kind::Seek: {
        const double by = std::uniform_real_distribution<double>(-0.6, 0.6)(random_);
        seekTo(player_.currentPosition() + by);
        std::snprintf(text, sizeof text, "seek %+.3f to %.3f", by, *target_);
        break;
      }
      case Kind::SetPosition:
        seekTo(std::uniform_real_distribution<double>(0.0, row().seconds)(random_));
        std::snprintf(text, sizeof text, "set position %.3f", *target_);
        break;
      case Kind::Pause:
        player_.pause();
        if (state_ == PlayState::Playing) state_ = PlayState::Paused;
        std::snprintf(text, sizeof text, "pause");
        break;
      case Kind::Play:
        player_.play();
        state_ = PlayState::Playing;
        std::snprintf(text, sizeof text, "play");
        break;
      case Kind::Stop:
        player_.stop();
        player_.setCurrentPosition(0.0);
        state_ = PlayState::Stopped;
        target_ = 0.0;
        std::snprintf(text, sizeof text, "stop");
        break;
      case Kind::NewRow:
        load(pick(rows_.size()));
        std::snprintf(text, sizeof text, "row %zu", row_);
        break;
      case Kind::Next:
        load((row_ + 1) % rows_.size());
        std::snprintf(text, sizeof text, "next, row %zu", row_);
        break;
    }
    last_ = text;
  }

  MediaPlayer& player_;
  const std::vector<Row> rows_;
  const std::uint32_t seed_;
  std::mt19937 random_;
  std::size_t row_ = 0;
  PlayState state_ = PlayState::Playing;
  std::optional<double> target_;
  int advances_ = 0;
  bool joined_ = false;
  std::string last_;
};

}  // namespace ravnel::testing
