// The engine playing into a private PulseAudio server that is stopped (kill -STOP) or killed in
// the middle of a file: the status line says so, the time stops, the program can still end at
// once, and sound comes back after the server does.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio_test_support.h"
#include "platform/audio/audio_engine.h"
#include "pulse_server.h"
#include "support/child_process.h"
#include "support/temp_tree.h"

namespace ravnel {
namespace {

namespace fs = std::filesystem;
using testing::PulseServer;
using testing::WindowQueue;
using PlayState = MediaPlayer::PlayState;
using Clock = std::chrono::steady_clock;

const char* const kStalled = "No sound: the audio output has stopped responding";
const char* const kLost = "No sound: the audio output was lost (Play tries again)";

std::string fixture(const std::string& name) { return std::string(RAVNEL_FIXTURES) + "/" + name; }

class SoundServerFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(tree_.root().empty());
    server_ = std::make_unique<PulseServer>(dir_);
    if (const std::string why = server_->start(); !why.empty()) GTEST_SKIP() << "no test sound server: " << why;
    server_->pointClientsHere();
  }

  void TearDown() override {
    engine_.reset();
    queue_.pump();
    server_.reset();  // continued and killed
    PulseServer::forgetClients();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
  }

  AudioEngine& start() {
    engine_ = std::make_unique<AudioEngine>(queue_.dispatcher());
    return *engine_;
  }

  // Plays the 3-second fixture until sound has come out; "" or why it cannot here.
  std::string playUntilHeard() {
    engine_->setFileName(fixture("steps-300-600-900.mp3"));
    if (!queue_.waitUntil(
            [&] { return engine_->currentPosition() > 0.2 || engine_->statusText().rfind("Cannot play", 0) == 0; }))
      return "no sound after 30 s";
    if (engine_->currentPosition() > 0.2) return {};
    return "SDL cannot play into the test's sound server: " + engine_->statusText();
  }

  // The position does not move over a quarter of a second.
  bool timeStands() {
    const double before = engine_->currentPosition();
    queue_.waitUntil([] { return false; }, std::chrono::milliseconds(250));
    return engine_->currentPosition() == before;
  }

  bool waitForStatus(const std::string& text) {
    return queue_.waitUntil([&] { return engine_->statusText() == text; });
  }

  testing::TempTree tree_{"pa"};
  const fs::path dir_ = tree_.root();
  std::unique_ptr<PulseServer> server_;
  WindowQueue queue_;
  std::unique_ptr<AudioEngine> engine_;
};

TEST_F(SoundServerFaults, AStoppedServerIsReportedTheTimeStandsAndItPlaysOnWhenContinued) {
  AudioEngine& engine = start();
  if (const std::string why = playUntilHeard(); !why.empty()) GTEST_SKIP() << why;
  server_->stop();
  ASSERT_TRUE(waitForStatus(kStalled)) << engine.statusText();
  EXPECT_TRUE(timeStands());
  const double stoppedAt = engine.currentPosition();
  server_->resume();
  ASSERT_TRUE(waitForStatus("Playing")) << engine.statusText();
  ASSERT_TRUE(queue_.waitUntil([&] { return engine.currentPosition() > stoppedAt + 0.2; }));
}

TEST_F(SoundServerFaults, AKilledServerIsReportedTheTimeStopsAndPlayReopensWhenItIsBack) {
  AudioEngine& engine = start();
  if (const std::string why = playUntilHeard(); !why.empty()) GTEST_SKIP() << why;
  server_->kill();
  ASSERT_TRUE(waitForStatus(kLost)) << engine.statusText();
  EXPECT_EQ(engine.playState(), PlayState::Paused);
  EXPECT_TRUE(timeStands());
  const double lostAt = engine.currentPosition();

  // No server yet: Play says why it cannot, and the time still stands.
  engine.play();
  ASSERT_TRUE(queue_.waitUntil([&] {
    return engine.statusText().rfind("Cannot play steps-300-600-900.mp3: no audio output", 0) == 0;
  })) << engine.statusText();
  EXPECT_TRUE(timeStands());

  ASSERT_EQ(server_->start(), "");
  engine.play();
  ASSERT_TRUE(waitForStatus("Playing")) << engine.statusText();
  ASSERT_TRUE(queue_.waitUntil([&] { return engine.currentPosition() > lostAt + 0.2; })) << engine.statusText();
  EXPECT_LT(engine.currentPosition(), lostAt + 2.0);  // it went on from where the sound stopped
}

// A run of tests/support/engine_exit_child, which plays a file in a process of its own and ends
// when told; what would hang is that process's end.
class ExitChild : public testing::ChildProcess {
 public:
  explicit ExitChild(std::vector<std::string> args) : ChildProcess(withProgram(std::move(args))) {}

  // Seconds from now until the process has ended (and its status), or a negative number when it
  // is still there after 10 s.
  double secondsToExit(int& status) {
    const auto closing = Clock::now();
    const std::optional<int> ended = waitForExit(std::chrono::seconds(10));
    if (!ended) return -1.0;
    status = *ended;
    return std::chrono::duration<double>(Clock::now() - closing).count();
  }

 private:
  static std::vector<std::string> withProgram(std::vector<std::string> args) {
    args.insert(args.begin(), RAVNEL_ENGINE_EXIT_CHILD);
    return args;
  }
};

// The program's end while the server is stopped: the engine goes, and the process ends at once,
// without waiting for a server that may never answer again.
TEST_F(SoundServerFaults, TheProgramEndsAtOnceWhileTheServerIsStopped) {
  ExitChild child({fixture("steps-300-600-900.mp3")});
  ASSERT_EQ(child.spawnError(), "");
  const std::string first = child.line(std::chrono::seconds(30));
  if (first.rfind("cannot", 0) == 0) GTEST_SKIP() << "cannot play into the test's sound server: " << first;
  ASSERT_EQ(first, "playing") << "the child did not start playing";
  server_->stop();
  ASSERT_EQ(child.line(std::chrono::seconds(30)), "closing") << "the child never reported the stopped server";
  int status = 0;
  const double seconds = child.secondsToExit(status);
  ASSERT_GE(seconds, 0.0) << "the process was still there 10 s after it began to close";
  RecordProperty("exit_milliseconds", static_cast<int>(seconds * 1000));
  std::cout << "ended " << seconds << " s after the engine began to close\n";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // Nothing waits on the server (a few milliseconds, measured; the closing SDL output waited
  // 0.4 s); the rest is a busy machine's slack. A close that waited on the server would not end.
  EXPECT_LT(seconds, 5.0);
}

// A server stopped before the player starts: the connection is never answered. The status line
// says so, every command answers, and the process ends at once.
TEST_F(SoundServerFaults, AServerStoppedBeforeTheStartIsReportedAndTheProgramStillEndsAtOnce) {
  server_->stop();
  ExitChild child({fixture("steps-300-600-900.mp3"), "--stopped-at-start"});
  ASSERT_EQ(child.spawnError(), "");
  EXPECT_EQ(child.line(std::chrono::seconds(30)), std::string("said ") + kStalled);
  EXPECT_EQ(child.line(std::chrono::seconds(30)), "answered");
  ASSERT_EQ(child.line(std::chrono::seconds(30)), "closing");
  int status = 0;
  const double seconds = child.secondsToExit(status);
  ASSERT_GE(seconds, 0.0) << "the process was still there 10 s after it began to close";
  RecordProperty("exit_milliseconds", static_cast<int>(seconds * 1000));
  std::cout << "ended " << seconds << " s after the engine began to close\n";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace ravnel
