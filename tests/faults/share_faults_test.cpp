// A share that stops answering while one of its files plays, with the real engine behind the
// window: the status line says so, the next row and Stop do not wait for the share, and the
// process ends at once.
#include "engine_form_fixture.h"
#include "platform/qt/picture_button.h"
#include "support/test_share.h"

#include <QLabel>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>

extern char** environ;

namespace ravnel::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kStalled = "Cannot play long.mp3: the file has stopped answering";

int millisecondsSince(Clock::time_point start) { return static_cast<int>((Clock::now() - start) / 1ms); }

class ShareFaults : public EngineFormTest {
 protected:
  void SetUp() override {
    EngineFormTest::SetUp();
    if (const std::string why = TestShare::unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(share.mount());
  }
  void TearDown() override {
    share.answerAgain();  // an engine still waiting on the share would hold the teardown
    EngineFormTest::TearDown();
  }

  QString status() { return control<QLabel>("status")->toolTip(); }
  // The row plays from its start.
  bool rowPlays(int row, int limit = 30000) {
    const std::string path(form->playlist().Path1.at(row));
    return waitFor([&] { return engine->fileName() == path && engine->currentPosition() > 0.05; }, limit);
  }
  // The time stands: what the decoder had read has played, and it waits on the share.
  bool untilTheTimeStands() {
    double last = -1;
    auto movedAt = Clock::now();
    return waitFor([&] {
      if (const double now = engine->currentPosition(); now != last) {
        last = now;
        movedAt = Clock::now();
      }
      return Clock::now() - movedAt > 150ms;
    });
  }

  TestShare share;
};

TEST_F(ShareFaults, TheStatusLineSaysSoAndNeitherTheNextRowNorStopWaitsForTheShare) {
  openWithEngine();
  addRow(share.longFile());
  addRow(copyFixture("steps-300-600-900.mp3", "local.mp3"));
  form->refreshPlaylist();

  enterOn(0);
  ASSERT_TRUE(rowPlays(0)) << status().toStdString();
  share.hang();
  const auto hung = Clock::now();
  ASSERT_TRUE(waitFor([&] { return status() == kStalled; }, 10000)) << status().toStdString();
  const int toMessage = millisecondsSince(hung);
  RecordProperty("hang_to_message_ms", toMessage);
  std::cout << "the status line said so " << toMessage << " ms after the share hung\n";
  enterOn(1);
  ASSERT_TRUE(rowPlays(1, 5000)) << status().toStdString();

  // Again, and this time Stop and the next row come while the decoder still waits on the share.
  share.answerAgain();
  enterOn(0);
  ASSERT_TRUE(rowPlays(0)) << status().toStdString();
  share.hang();
  ASSERT_TRUE(untilTheTimeStands());
  ASSERT_NE(status(), kStalled) << "too late: the decoder has already given up on its own";
  const auto stopped = Clock::now();
  QTest::mouseClick(control<PictureButton>("Image6"), Qt::LeftButton);
  enterOn(1);
  ASSERT_TRUE(rowPlays(1, 5000)) << status().toStdString();
  const int toNextRow = millisecondsSince(stopped);
  RecordProperty("stop_to_next_row_ms", toNextRow);
  std::cout << "Stop, then the next row playing: " << toNextRow << " ms\n";
  EXPECT_LT(toNextRow, 1000);  // not the 2 s a read waits before the decoder gives up on its own
  EXPECT_EQ(status(), "Playing");
  expectPlaylistWhole();
}

// The program's end while the decoder waits on the hung share: the engine goes, and the process
// ends at once, leaving the stuck read behind. Run in a process of its own, which is what would
// hang.
TEST_F(ShareFaults, TheProcessEndsAtOnceWhileItsFileIsOnAHungShare) {
  int out[2];
  int in[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  std::string program = RAVNEL_ENGINE_QUIT_CHILD;
  std::string file = share.longFile();
  char* argv[] = {program.data(), file.data(), nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(in[0]);
  ASSERT_EQ(spawned, 0) << std::strerror(spawned);
  std::string said;
  // The child's next line, waiting no longer than `limit`.
  const auto line = [&](std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      if (const auto end = said.find('\n'); end != std::string::npos) {
        std::string first = said.substr(0, end);
        said.erase(0, end + 1);
        return first;
      }
      const auto left = (deadline - Clock::now()) / 1ms;
      pollfd ready{out[0], POLLIN, 0};
      char buffer[256];
      ssize_t n = 0;
      if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0 ||
          (n = ::read(out[0], buffer, sizeof buffer)) <= 0)
        return std::string("(nothing)");
      said.append(buffer, static_cast<std::size_t>(n));
    }
  };
  const auto endChild = [&] {
    share.answerAgain();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(out[0]);
    ::close(in[1]);
  };
  if (const std::string first = line(30s); first != "playing") {
    endChild();
    FAIL() << "the child did not start playing: " << first;
  }
  share.hang();
  ASSERT_EQ(::write(in[1], "hung\n", 5), 5);
  if (const std::string second = line(30s); second != "closing") {
    endChild();
    FAIL() << "the child's time never stood still: " << second;
  }
  const auto closing = Clock::now();
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && Clock::now() - closing < 10s)
    std::this_thread::sleep_for(5ms);
  const int milliseconds = millisecondsSince(closing);
  if (ended != child) {
    endChild();
    FAIL() << "the process was still there 10 s after it began to close";
  }
  ::close(out[0]);
  ::close(in[1]);
  RecordProperty("exit_ms", milliseconds);
  std::cout << "ended " << milliseconds << " ms after the engine began to close\n";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_LT(milliseconds, 5000);  // about 0.1 s; one that waited for the share would not end at all
}

}  // namespace
}  // namespace ravnel::testing
