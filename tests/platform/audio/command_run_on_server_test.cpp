// The randomised command run on a private sound server, where the stream takes audio only when
// the server asks for it or the decoder says frames are ready: after each burst of commands the
// player is in the state the last one asked for, its time moves on from the place asked for, and
// the sink's monitor hears it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <sstream>

#include "audio_test_support.h"
#include "command_run.h"
#include "platform/audio/audio_engine.h"
#include "pulse_server.h"
#include "support/temp_tree.h"

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::PulseServer;
using testing::Sound;
using testing::WindowQueue;
using PlayState = MediaPlayer::PlayState;
using Kind = CommandRun::Kind;
using Clock = std::chrono::steady_clock;

constexpr int kRate = Sound::kRate;

std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }

class CommandRunOnServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.root().empty());
    server_ = std::make_unique<PulseServer>(dir_);
    if (const std::string why = server_->start(); !why.empty()) GTEST_SKIP() << "no test sound server: " << why;
    server_->pointClientsHere();
    recorder_ = server_->spawnClient({"parec", "--raw", "--format=float32le", "--channels=2", "--rate=44100",
                                      "--latency-msec=10", std::string("--device=") + PulseServer::kMonitor},
                                     recording_.string());
    if (recorder_ <= 0) GTEST_SKIP() << "parec cannot be started";
    ASSERT_TRUE(monitorGrows(0.1)) << "the monitor records nothing";
    engine_ = std::make_unique<AudioEngine>(queue_.dispatcher());
    MediaPlayer::Listener listener;
    listener.endOfStream = [this] { run_->advance(); };  // the window's advance
    engine_->setListener(std::move(listener));
  }
  void TearDown() override {
    engine_.reset();
    queue_.pump();
    if (recorder_ > 0) {
      ::kill(recorder_, SIGINT);
      ::waitpid(recorder_, nullptr, 0);
    }
    server_.reset();
    PulseServer::forgetClients();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
  }

  std::uintmax_t recorded() const { return testing::fileSize(recording_) / 8; }  // frames
  bool monitorGrows(double more) {
    const std::uintmax_t target = recorded() + static_cast<std::uintmax_t>(more * kRate);
    return queue_.waitUntil([&] { return recorded() >= target; });
  }
  // What the monitor recorded from frame `from` on.
  Sound heardSince(std::uintmax_t from) const {
    Sound all = Sound::fromDisk(recording_);
    all.left.erase(all.left.begin(),
                   all.left.begin() + static_cast<std::ptrdiff_t>(std::min<std::uintmax_t>(from, all.left.size())));
    return all;
  }

  // The state the last command asked for, at the place asked for (or as far on from it as the
  // time since `began` allows), its time moving on and the sound at the monitor; from a pause or
  // a stop, Play makes it flow.
  void expectTheLastCommandsState(Clock::time_point began) {
    queue_.pump();
    ASSERT_EQ(engine_->playState(), run_->state());
    ASSERT_EQ(engine_->fileName(), run_->row().path);
    if (run_->target() && !run_->joined()) {
      const double since = std::chrono::duration<double>(Clock::now() - began).count();
      EXPECT_GE(engine_->currentPosition(), *run_->target() - 1.0 / kRate);  // the nearest frame
      EXPECT_LE(engine_->currentPosition(), *run_->target() + since + 0.05);
    }
    if (run_->state() != PlayState::Playing) {
      const double resting = engine_->currentPosition();
      ASSERT_TRUE(monitorGrows(0.3));
      EXPECT_NEAR(engine_->currentPosition(), resting, 1.0 / kRate);  // the server's last word on it
      EXPECT_EQ(heardSince(recorded() - kRate / 10).audibleFrames(), 0u) << "a player at rest is silent";
      run_->give(Kind::Play);
    }
    const double from = engine_->currentPosition();
    const int advances = run_->advances();
    ASSERT_TRUE(queue_.waitUntil([&] {
      return run_->advances() != advances || engine_->currentPosition() >= from + 0.25;
    })) << "the time stands at "
        << engine_->currentPosition() << " s: " << engine_->statusText();
    const std::uintmax_t mark = recorded();
    ASSERT_TRUE(monitorGrows(0.2));
    EXPECT_GE(heardSince(mark).audibleFrames(), static_cast<std::size_t>(0.1 * kRate)) << "the monitor hears it";
    run_->played();
  }

  testing::TempTree tree_{"runpa"};
  const fs::path dir_ = tree_.root();
  const fs::path recording_ = dir_ / "monitor.raw";
  std::unique_ptr<PulseServer> server_;
  pid_t recorder_ = -1;
  WindowQueue queue_;
  std::unique_ptr<AudioEngine> engine_;
  std::unique_ptr<CommandRun> run_;
};

TEST_F(CommandRunOnServerTest, BurstsOfCommandsEndInTheStateTheLastOneAsksForAndAreHeard) {
  run_ = std::make_unique<CommandRun>(
      *engine_,
      std::vector<CommandRun::Row>{{fixture("steps-300-600-900.mp3"), 3.0, {300, 600, 900}},
                                   {fixture("tone-440-stereo-44k-cbr.mp3"), 1.0, {440}}},
      20261231);
  constexpr int kRounds = 12;
  constexpr int kCommands = 60;
  for (int round = 0; round < kRounds; ++round) {
    std::ostringstream log;
    const Clock::time_point began = Clock::now();
    for (int i = 0; i < kCommands; ++i) {
      run_->step();
      log << run_->last() << "; ";
      if (run_->chance(0.3)) queue_.pump();  // now and then the window's queue turns between two
    }
    SCOPED_TRACE("seed " + std::to_string(run_->seed()) + ", round " + std::to_string(round) + ": " + log.str());
    expectTheLastCommandsState(began);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace ravnel
