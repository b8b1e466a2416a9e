// A share that stops answering while one of its files plays, with the real engine behind the
// window: the status line says the player waits, an advance to a row there waits and plays it, the
// next row and Stop do not wait for the share, and the process ends at once.
#include "engine_form_fixture.h"
#include "platform/qt/picture_button.h"
#include "support/test_share.h"

#include <QLabel>

#include "support/child_process.h"

#include <chrono>
#include <iostream>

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
  ChildProcess child({RAVNEL_ENGINE_QUIT_CHILD, share.longFile()});
  ASSERT_EQ(child.spawnError(), "");
  const auto endChild = [&] {
    share.answerAgain();
    child.end();
  };
  if (const std::string first = child.line(30s); first != "playing") {
    endChild();
    FAIL() << "the child did not start playing: " << first;
  }
  share.hang();
  ASSERT_TRUE(child.tell("hung"));
  if (const std::string second = child.line(30s); second != "closing") {
    endChild();
    FAIL() << "the child's time never stood still: " << second;
  }
  const auto closing = Clock::now();
  const std::optional<int> status = child.waitForExit(10s);
  const int milliseconds = millisecondsSince(closing);
  if (!status) {
    endChild();
    FAIL() << "the process was still there 10 s after it began to close";
  }
  RecordProperty("exit_ms", milliseconds);
  std::cout << "ended " << milliseconds << " ms after the engine began to close\n";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
}

}  // namespace
}  // namespace ravnel::testing
