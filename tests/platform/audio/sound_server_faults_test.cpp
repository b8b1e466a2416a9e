// The engine playing into a private PulseAudio server that is stopped (kill -STOP) or killed in
// the middle of a file: the status line says so, the time stops, the program can still end at
// once, and sound comes back after the server does.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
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

const std::string kStalled = AudioEngine::kSoundStalled;
const std::string kLost = AudioEngine::kSoundLostPlaysOn;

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

// A sink suspended under the stream (as a desktop's power saving or a user's pactl does): no
// sound, the time stands, the player says so and tells the desktop Paused; it plays on when the
// sink does.
TEST_F(SoundServerFaults, ASuspendedSinkIsReportedTheTimeStandsAndItPlaysOnWhenResumed) {
  AudioEngine& engine = start();
  if (const std::string why = playUntilHeard(); !why.empty()) GTEST_SKIP() << why;
  server_->runClient({"pactl", "suspend-sink", "ravnel_test", "1"});
  ASSERT_TRUE(waitForStatus(kStalled)) << engine.statusText();
  EXPECT_TRUE(engine.silentWhilePlaying());
  EXPECT_TRUE(timeStands());
  const double suspendedAt = engine.currentPosition();
  server_->runClient({"pactl", "suspend-sink", "ravnel_test", "0"});
  ASSERT_TRUE(waitForStatus("Playing")) << engine.statusText();
  EXPECT_FALSE(engine.silentWhilePlaying());
  ASSERT_TRUE(queue_.waitUntil([&] { return engine.currentPosition() > suspendedAt + 0.2; }));
}

// A socket that takes connections and never answers (a server stopped before the player came, or
// one that hangs): each connection is given up after a while and made again, so a server that
// serves there later is found, and plays.
TEST_F(SoundServerFaults, ASocketThatNeverAnswersIsTriedAgainAndAServerThereLaterIsFound) {
  server_->kill();
  const std::string path = server_->socketPath();
  ::unlink(path.c_str());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ASSERT_EQ(::listen(listener, 8), 0);
  std::vector<int> held;  // taken, never answered
  const auto nextConnection = [&] {
    pollfd fd{listener, POLLIN, 0};
    if (::poll(&fd, 1, 30000) <= 0) return false;
    const int taken = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (taken >= 0) held.push_back(taken);
    return taken >= 0;
  };

  AudioEngine& engine = start();
  engine.setFileName(fixture("steps-300-600-900.mp3"));
  ASSERT_TRUE(nextConnection()) << "the player never connected";
  ASSERT_TRUE(waitForStatus(kStalled)) << engine.statusText();
  EXPECT_TRUE(engine.silentWhilePlaying());
  ASSERT_TRUE(nextConnection()) << "the player connected once and never again";
  EXPECT_EQ(engine.statusText(), kStalled);  // a new attempt is no news for the status line

  for (const int fd : held) ::close(fd);
  ::close(listener);
  ::unlink(path.c_str());
  ASSERT_EQ(server_->start(), "");
  ASSERT_TRUE(waitForStatus("Playing")) << engine.statusText();
  ASSERT_TRUE(queue_.waitUntil([&] { return engine.currentPosition() > 0.2; })) << engine.statusText();
}

// A run of tests/support/engine_exit_child, which plays a file in a process of its own and ends
// when told; what would hang is that process's end.
class ExitChild : public testing::ChildProcess {
 public:
  explicit ExitChild(std::vector<std::string> args) : ChildProcess(withProgram(std::move(args))) {}

  // Waits for the process to end and gives its status, or nullopt if it is still there after
  // kExitDeadline. `seconds` is how long it took from the call (for the log, not for a verdict).
  std::optional<int> exitStatus(double& seconds) {
    const auto closing = Clock::now();
    const std::optional<int> status = waitForExit(kExitDeadline);
    seconds = std::chrono::duration<double>(Clock::now() - closing).count();
    return status;
  }
  // A process that waited on the stopped server would never end while it stays stopped; one that
  // does not wait ends in milliseconds. Only a failure waits this long.
  static constexpr std::chrono::seconds kExitDeadline{60};

 private:
  static std::vector<std::string> withProgram(std::vector<std::string> args) {
    args.insert(args.begin(), RAVNEL_ENGINE_EXIT_CHILD);
    return args;
  }
};

// The child's end, the server still stopped: it ends, with status 0. How long it took is logged
// (`exit_milliseconds`), not judged: on a loaded machine it is the machine's time, not ours.
void expectEndWhileStopped(ExitChild& child) {
  double seconds = 0;
  const std::optional<int> status = child.exitStatus(seconds);
  ASSERT_TRUE(status.has_value()) << "the process was still there " << seconds << " s after it began to close";
  ::testing::Test::RecordProperty("exit_milliseconds", static_cast<int>(seconds * 1000));
  std::cout << "ended " << seconds << " s after the engine began to close\n";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
}

// The program's end while the server is stopped: the engine goes, and the process ends without
// waiting for a server that may never answer again. The server stays stopped until the process
// has ended (or the test gives up on it), so an end that waited on it could not come.
TEST_F(SoundServerFaults, TheProgramEndsWithoutWaitingForAStoppedServer) {
  ExitChild child({fixture("steps-300-600-900.mp3")});
  ASSERT_EQ(child.spawnError(), "");
  const std::string first = child.line(std::chrono::seconds(30));
  if (first.rfind("cannot", 0) == 0) GTEST_SKIP() << "cannot play into the test's sound server: " << first;
  ASSERT_EQ(first, "playing") << "the child did not start playing";
  server_->stop();
  ASSERT_EQ(child.line(std::chrono::seconds(30)), "closing") << "the child never reported the stopped server";
  expectEndWhileStopped(child);
}

// A server stopped before the player starts: the connection is never answered. The status line
// says so, every command answers, and the process ends without waiting for the server.
TEST_F(SoundServerFaults, AServerStoppedBeforeTheStartIsReportedAndTheProgramStillEnds) {
  server_->stop();
  ExitChild child({fixture("steps-300-600-900.mp3"), "--stopped-at-start"});
  ASSERT_EQ(child.spawnError(), "");
  EXPECT_EQ(child.line(std::chrono::seconds(30)), std::string("said ") + kStalled);
  EXPECT_EQ(child.line(std::chrono::seconds(30)), "answered");
  ASSERT_EQ(child.line(std::chrono::seconds(30)), "closing");
  expectEndWhileStopped(child);
}

}  // namespace
}  // namespace ravnel
