// Thousands of commands at full speed on the fake output, which plays a few frames now and then
// between them as an output's thread would: after each stretch the player is in the state the
// last command asked for, at the place it asked for, and sound flows from there.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "audio_test_support.h"
#include "command_run.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/output/fake_output.h"

namespace ravnel {
namespace {

using testing::CommandRun;
using testing::Sound;
using testing::WindowQueue;
using PlayState = MediaPlayer::PlayState;
using Kind = CommandRun::Kind;

constexpr int kRate = Sound::kRate;
constexpr double kFrame = 1.0 / kRate;
constexpr std::size_t kCheckFrames = kRate / 10;  // what each check plays

std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }

// The steps go through the resampler, the 44.1 kHz tone straight into the ring.
std::vector<CommandRun::Row> rows() {
  return {{fixture("steps-300-600-900.mp3"), 3.0, {300, 600, 900}},
          {fixture("tone-440-stereo-44k-cbr.mp3"), 1.0, {440}},
          {fixture("tone-1000-mono-48k-vbr.mp3"), 1.0, {1000}}};
}

class CommandRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto output = std::make_unique<FakeOutput>(kRate);
    output_ = output.get();
    engine_ = std::make_unique<AudioEngine>(queue_.dispatcher(), AudioEngine::Options{}, std::move(output));
    MediaPlayer::Listener listener;
    listener.endOfStream = [this] { run_->advance(); };  // the window's advance
    engine_->setListener(std::move(listener));
  }
  void TearDown() override {
    engine_.reset();
    queue_.pump();
  }

  // Plays exactly `frames`, waiting for the decoder where it must; false if the output is given
  // nothing for good.
  bool playFrames(std::size_t frames) {
    return queue_.waitUntil([&] {
      while (frames > 0) {
        const std::size_t got = output_->play(std::min<std::size_t>(frames, 512));
        if (got == 0) return false;
        frames -= got;
        queue_.pump();
      }
      return true;
    });
  }

  // The state the last command asked for; then, from wherever it rests, Play makes sound flow.
  void expectTheLastCommandsState() {
    queue_.pump();
    ASSERT_EQ(engine_->playState(), run_->state());
    ASSERT_EQ(engine_->fileName(), run_->row().path);
    const double before = engine_->currentPosition();
    if (run_->target()) {
      EXPECT_NEAR(before, *run_->target(), 1.5 * kFrame);
    }
    if (run_->state() != PlayState::Playing) {
      EXPECT_EQ(output_->play(512), 0u) << "a player that is not playing takes nothing";
      EXPECT_EQ(engine_->currentPosition(), before);
      run_->give(Kind::Play);
      ASSERT_EQ(engine_->playState(), PlayState::Playing);
    }
    const bool joined = run_->joined();
    const std::optional<double> target = run_->target();
    const std::string path = run_->row().path;
    const int advances = run_->advances();
    const std::size_t heardBefore = output_->heard().size();
    ASSERT_TRUE(playFrames(kCheckFrames)) << "silent for good at " << engine_->currentPosition() << " s";
    run_->played();
    const std::vector<float> heard = output_->heard();
    const Sound out{std::vector<float>(heard.begin() + static_cast<std::ptrdiff_t>(heardBefore), heard.end())};
    EXPECT_GE(out.audibleFrames(), kCheckFrames * 9 / 10);
    if (run_->advances() != advances || joined) return;  // the new file's time starts behind the tail
    EXPECT_NEAR(engine_->currentPosition(), before + static_cast<double>(kCheckFrames) / kRate, 1.5 * kFrame);
    // From the place asked for: the tone of that second, clear of a step and the encoder's start.
    const double at = target.value_or(before);
    const double into = at - std::floor(at);
    if (engine_->fileName() == path && into > 0.05 && into < 0.85) {
      const CommandRun::Row& row = run_->row();
      EXPECT_NEAR(out.frequency(0, out.left.size()), row.hertzAt(at), row.hertzAt(at) * 0.05) << "at " << at;
    }
  }

  WindowQueue queue_;
  std::unique_ptr<AudioEngine> engine_;
  FakeOutput* output_ = nullptr;  // owned by the engine
  std::unique_ptr<CommandRun> run_;
};

TEST_F(CommandRunTest, AnyCommandsAtFullSpeedEndInTheStateTheLastOneAsksFor) {
  run_ = std::make_unique<CommandRun>(*engine_, rows(), 20261230);
  constexpr int kRounds = 300;
  constexpr int kCommands = 25;
  for (int round = 0; round < kRounds; ++round) {
    std::ostringstream log;
    for (int i = 0; i < kCommands; ++i) {
      run_->step();
      log << run_->last() << "; ";
      // Between two commands, now and then, the window's queue turns or the output takes a little.
      if (run_->chance(0.3)) queue_.pump();
      if (run_->chance(0.3) && output_->play(run_->pick(8192) + 1) > 0) run_->played();
    }
    SCOPED_TRACE("seed " + std::to_string(run_->seed()) + ", round " + std::to_string(round) + ": " + log.str());
    expectTheLastCommandsState();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace ravnel
