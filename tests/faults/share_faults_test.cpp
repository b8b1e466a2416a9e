// A share that stops answering while one of its files plays, with the real engine behind the
// window: the status line says the player waits, an advance to a row there waits and plays it, the
// next row and Stop do not wait for the share, and the process ends at once.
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

constexpr const char* kWaiting = "Waiting for long.mp3: its drive is not answering";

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
  TestShare share;
};

// The share hangs for good: the status line says the player waits, and the next row and Stop are
// done at all only because they did not wait for the share.
TEST_F(ShareFaults, TheStatusLineSaysItWaitsAndNeitherTheNextRowNorStopWaitsForTheShare) {
  openWithEngine();
  addRow(share.longFile());
  addRow(copyFixture("steps-300-600-900.mp3", "local.mp3"));
  form->refreshPlaylist();

  enterOn(0);
  ASSERT_TRUE(rowPlays(0)) << status().toStdString();
  share.hang();
  const auto hung = Clock::now();
  ASSERT_TRUE(waitFor([&] { return status() == kWaiting; })) << status().toStdString();
  const int toMessage = millisecondsSince(hung);
  RecordProperty("hang_to_message_ms", toMessage);
  std::cout << "the status line said so " << toMessage << " ms after the share hung\n";
  auto asked = Clock::now();
  enterOn(1);
  ASSERT_TRUE(rowPlays(1)) << status().toStdString();
  RecordProperty("next_row_ms", millisecondsSince(asked));
  std::cout << "the next row playing: " << millisecondsSince(asked) << " ms\n";

  // Again, and this time Stop, then the next row.
  share.answerAgain();
  enterOn(0);
  ASSERT_TRUE(rowPlays(0)) << status().toStdString();
  share.hang();
  ASSERT_TRUE(waitFor([&] { return status() == kWaiting; })) << status().toStdString();
  asked = Clock::now();
  QTest::mouseClick(control<PictureButton>("Image6"), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return status() == "Stopped"; })) << status().toStdString();
  RecordProperty("stop_ms", millisecondsSince(asked));
  std::cout << "stopped: " << millisecondsSince(asked) << " ms\n";
  enterOn(1);
  ASSERT_TRUE(rowPlays(1)) << status().toStdString();
  EXPECT_EQ(status(), "Playing");
  expectPlaylistWhole();
}

// The row after the one that ends is on a share that is still waking: the advance waits for it,
// says so, and plays it when it answers; it neither stops nor skips.
TEST_F(ShareFaults, AnAdvanceToARowOnASleepingSharePlaysItWhenTheShareAnswers) {
  openWithEngine();
  addRow(copyFixture("steps-300-600-900.mp3", "local.mp3"));
  addRow(share.longFile());
  form->refreshPlaylist();

  share.hang();
  enterOn(0);
  ASSERT_TRUE(rowPlays(0)) << status().toStdString();
  ASSERT_TRUE(waitFor([&] { return form->PlayingIndex == 1 && status() == kWaiting; }))
      << "row " << form->PlayingIndex << ": " << status().toStdString();
  share.answerAgain();
  ASSERT_TRUE(rowPlays(1)) << status().toStdString();
  EXPECT_EQ(form->PlayingIndex, 1);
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
  // Ended at all: the share still hangs, and one that waited for it would not end.
  RecordProperty("exit_ms", milliseconds);
  std::cout << "ended " << milliseconds << " ms after the engine began to close\n";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace ravnel::testing
