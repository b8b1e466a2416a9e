// The engine playing into a private PulseAudio server that is stopped (kill -STOP) or killed in
// the middle of a file: the status line says so, the time stops, the program can still end at
// once, and sound comes back after the server does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "audio_test_support.h"
#include "platform/audio/audio_engine.h"
#include "pulse_server.h"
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

// The program's end while the server is stopped: the engine goes, and the process ends at once,
// without waiting for a server that may never answer again. Run in a process of its own (a
// fresh one: the sound library refuses to work in a forked copy), which is what would hang.
TEST_F(SoundServerFaults, TheProgramEndsAtOnceWhileTheServerIsStopped) {
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::string program = RAVNEL_ENGINE_EXIT_CHILD;
  std::string file = fixture("steps-300-600-900.mp3");
  char* argv[] = {program.data(), file.data(), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ASSERT_EQ(spawned, 0) << std::strerror(spawned);
  std::string said;
  // Reads the child's next line, waiting no longer than `seconds`.
  const auto line = [&](int seconds) {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      if (const auto end = said.find('\n'); end != std::string::npos) {
        std::string first = said.substr(0, end);
        said.erase(0, end + 1);
        return first;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd fd{out[0], POLLIN, 0};
      char buffer[256];
      ssize_t n = 0;
      if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0 || (n = ::read(out[0], buffer, sizeof buffer)) <= 0)
        return std::string("(nothing)");
      said.append(buffer, static_cast<std::size_t>(n));
    }
  };
  const auto endChild = [&] {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(out[0]);
  };
  const std::string first = line(30);
  if (first.rfind("cannot", 0) == 0) {
    endChild();
    GTEST_SKIP() << "SDL cannot play into the test's sound server: " << first;
  }
  if (first != "playing") {
    endChild();
    FAIL() << "the child did not start playing: " << first;
  }
  server_->stop();
  if (const std::string second = line(30); second != "closing") {
    endChild();
    FAIL() << "the child never reported the stopped server: " << second;
  }
  const auto closing = Clock::now();
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && Clock::now() - closing < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double seconds = std::chrono::duration<double>(Clock::now() - closing).count();
  if (ended != child) {
    endChild();
    FAIL() << "the process was still there 10 s after it began to close";
  }
  ::close(out[0]);
  RecordProperty("exit_milliseconds", static_cast<int>(seconds * 1000));
  std::cout << "ended " << seconds << " s after the engine began to close\n";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // 0.4 s of waiting for SDL at most (about 0.4 s in all, measured; 1.4 s under TSan); the rest is
  // a busy machine's slack. A close that waited on the server would not end at all.
  EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace ravnel
