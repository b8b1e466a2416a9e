/*
 * Checks the position text, the choice of the next or previous row, and the routine that starts
 * the current playlist row. The text and row functions are plain calculations, so tables of inputs
 * and results cover them. The starting routine runs against three real playlist columns and a
 * FakePlayer that logs its calls, so the order of those calls can be checked too. A last test ties
 * timeTextKey to timeText.
 */
#include "playback/play_routine.h"
#include "playback/time_for.h"

#include "fakes/fake_player.h"

#include <gtest/gtest.h>

#include <limits>

namespace ravnel {
namespace {

using testing::FakePlayer;

// A half goes to the even second: 60.5 becomes 60 and shows 01:00, while 61.5 becomes 62 and shows
// 01:02. A round-up rule would fail at 0.5, 2.5 and 60.5.
TEST(TimeText, RoundsBothFieldsHalfToEven) {
  const std::pair<double, const char*> table[] = {
      {0.0, "Time: 00:00"},   {0.4, "Time: 00:00"},     {0.5, "Time: 00:00"},    {1.5, "Time: 00:02"},
      {2.5, "Time: 00:02"},   {59.4, "Time: 00:59"},    {59.5, "Time: 01:00"},   {59.6, "Time: 01:00"},
      {60.5, "Time: 01:00"},  {61.5, "Time: 01:02"},    {65.0, "Time: 01:05"},   {119.4, "Time: 01:59"},
      {119.5, "Time: 02:00"}, {6000.0, "Time: 100:00"}, {3599.6, "Time: 60:00"},
  };
  for (const auto& [seconds, text] : table) EXPECT_EQ(timeText(seconds), text) << seconds;
}

TEST(TimeText, SurvivesValuesNoPlayerShouldGive) {
  EXPECT_EQ(timeText(std::numeric_limits<double>::quiet_NaN()), "Time: 00:00");
  EXPECT_EQ(timeText(std::numeric_limits<double>::infinity()), "Time: 00:00");
  EXPECT_EQ(timeText(-0.4), "Time: 00:00");
  // Both fields carry the sign, as division toward zero leaves it: -61 is -1 minute and -1 second.
  EXPECT_EQ(timeText(-5.0), "Time: 00:-5");
  EXPECT_EQ(timeText(-61.0), "Time: -1:-1");
  // Beyond 32-bit seconds: the farthest second, 2^31 - 1 = 35,791,394 minutes and 7 seconds.
  EXPECT_EQ(timeText(1e300), "Time: 35791394:07");
  // The negative limit is -2^31, one second farther from zero than the positive one: 35,791,394 *
  // 60 = 2,147,483,640, which leaves -8 here and 7 above.
  EXPECT_EQ(timeText(-1e300), "Time: -35791394:-8");
}

// Only the last row still in the list wraps to 0. An index at or past the count, or below zero,
// gives no row, so playback stops instead of starting over.
TEST(RowAfterEnd, NextRowThenRoundAgainThenRest) {
  struct Row {
    int32_t playing;
    int count;
    std::optional<int> next;
  };
  const Row table[] = {
      {0, 1, 0},  // one row plays over and over
      {0, 3, 1},
      {1, 3, 2},
      {2, 3, 0},             // after the last, the first
      {2, 2, std::nullopt},  // the playing (last) row was removed: rest
      {5, 3, std::nullopt},
      {0, 0, std::nullopt},
      {-3, 3, std::nullopt},
  };
  for (const auto& r : table) EXPECT_EQ(rowAfterEnd(r.playing, r.count), r.next) << r.playing << "/" << r.count;
}

// Unlike rowAfterEnd, an index outside the list still gives a row, the last one; only an empty
// list gives none.
TEST(RowBefore, PreviousRowThenTheLastBeforeTheFirst) {
  struct Row {
    int32_t playing;
    int count;
    std::optional<int> previous;
  };
  const Row table[] = {
      {2, 3, 1},
      {1, 3, 0},
      {0, 3, 2},  // before the first, the last
      {0, 1, 0},  // one row: itself
      {3, 3, 2},  // the playing (last) row was removed: the last there is
      {9, 3, 2},
      {-1, 3, 2},
      {0, 0, std::nullopt},  // nothing to play
      {2, 0, std::nullopt},
  };
  for (const auto& r : table) EXPECT_EQ(rowBefore(r.playing, r.count), r.previous) << r.playing << "/" << r.count;
}

class PlayRoutineTest : public ::testing::Test {
 protected:
  // The three rows differ in folder depth, so the folder labels to expect are ROCK, M and the bare
  // root.
  void SetUp() override {
    playlist.append("a.mp3", "/m/Rock/a.mp3", "/m/Rock");
    playlist.append("b.mp3", "/m/b.mp3", "/m");
    playlist.append("c.mp3", "/c.mp3", "/");
  }
  PlaylistColumns playlist;
  FakePlayer player;
  int32_t playingIndex = 0;
};

TEST_F(PlayRoutineTest, RewindsThenGivesThePathAndRecordsTheRow) {
  playlist.List9.setCurrentRow(1);
  const auto started = playCurrentRow(playlist, player, playingIndex);
  ASSERT_TRUE(started);
  // The whole log is compared, so a missing rewind, a rewind after the file is given, or an extra
  // call fails the test.
  EXPECT_EQ(player.calls, (std::vector<std::string>{"position 0", "file /m/b.mp3"}));
  EXPECT_EQ(started->fullPath, "/m/b.mp3");
  EXPECT_EQ(started->folderLabel, "M");
  EXPECT_EQ(playingIndex, 1);
}

TEST_F(PlayRoutineTest, NoCurrentRowPlaysTheFirst) {
  const auto started = playCurrentRow(playlist, player, playingIndex);
  ASSERT_TRUE(started);
  EXPECT_EQ(started->row, 0);
  EXPECT_EQ(started->folderLabel, "ROCK");
  // The fallback to row 0 is also written back as the selection.
  EXPECT_EQ(playlist.List9.currentRow(), 0);
}

TEST_F(PlayRoutineTest, RootFolderShowsItsOwnName) {
  playlist.List9.setCurrentRow(2);
  EXPECT_EQ(playCurrentRow(playlist, player, playingIndex)->folderLabel, "/");
}

TEST(PlayRoutine, EmptyPlaylistDoesNothing) {
  PlaylistColumns playlist;
  FakePlayer player;
  // Starts at 4 rather than 0 so that a stray write of row 0 would show.
  int32_t playingIndex = 4;
  EXPECT_FALSE(playCurrentRow(playlist, player, playingIndex));
  EXPECT_TRUE(player.calls.empty());
  EXPECT_EQ(playingIndex, 4);
}

}  // namespace
}  // namespace ravnel

namespace ravnel {
namespace {

TEST(TimeTextKey, EqualKeysMeanEqualTexts) {
  // Walk positions in small steps across many boundaries, including the exact half seconds.
  long long lastKey = 0;
  std::string lastText;
  // Steps of 1/16 second are exact in binary, so the half seconds are met exactly; 124,800 steps
  // reach 7,800 seconds, or 130 minutes.
  for (int step = 0; step <= 2 * 60 * 130 * 8; ++step) {
    const double seconds = step / 16.0;
    const long long key = timeTextKey(seconds);
    const std::string text = timeText(seconds);
    // The rule runs one way: equal keys must mean equal texts, but different keys may share a
    // text, as 0.0 and 0.2 do.
    if (step > 0 && key == lastKey) {
      EXPECT_EQ(text, lastText) << seconds;
    }
    lastKey = key;
    lastText = text;
  }
  EXPECT_NE(timeTextKey(0.0), timeTextKey(0.2));  // a tie is an interval of its own
  EXPECT_NE(timeTextKey(0.5), timeTextKey(0.4));
  EXPECT_NE(timeTextKey(0.5), timeTextKey(0.6));
}

}  // namespace
}  // namespace ravnel
