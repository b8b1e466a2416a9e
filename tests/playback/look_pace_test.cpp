// When the elapsed time and the player's display look at the position: the moment the text they
// show can change, and no sooner; not at all while nothing moves.
#include "playback/look_pace.h"
#include "playback/time_for.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ravnel {
namespace {

// From any reading, playing on for the time returned changes the text, and anything short of it
// does not: the change is not looked for late, nor in vain early.
TEST(TimeTextChange, IsFoundExactlyWhereTheTextChanges) {
  for (int step = 0; step <= 2 * 60 * 62 * 8; ++step) {
    const double seconds = step / 16.0 + 0.003;
    const std::optional<double> until = secondsUntilTimeTextChanges(seconds);
    ASSERT_TRUE(until) << seconds;
    EXPECT_LE(*until, 1.0) << seconds;
    EXPECT_NE(timeText(seconds + *until + 1e-6), timeText(seconds)) << seconds;
    if (*until > 1e-6) {
      EXPECT_EQ(timeText(seconds + *until - 1e-6), timeText(seconds)) << seconds;
    }
  }
  // The ties: an even second keeps its half, an odd one gives it up.
  EXPECT_DOUBLE_EQ(*secondsUntilTimeTextChanges(0.0), 0.5);  // "00:00" up to 0.5 and with it
  EXPECT_DOUBLE_EQ(*secondsUntilTimeTextChanges(0.5), 0.0);  // and just past it "00:01"
  EXPECT_DOUBLE_EQ(*secondsUntilTimeTextChanges(0.7), 0.8);  // "00:02" at 1.5 itself
  EXPECT_DOUBLE_EQ(*secondsUntilTimeTextChanges(1.5), 1.0);
  EXPECT_FALSE(secondsUntilTimeTextChanges(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(secondsUntilTimeTextChanges(1e300));  // the farthest reading stays
}

TEST(ClockTextChange, IsFoundExactlyWhereTheTextChanges) {
  for (int step = 0; step <= 2 * 60 * 62 * 8; ++step) {
    const double seconds = step / 16.0 + 0.003;
    const std::optional<double> until = secondsUntilClockTextChanges(seconds);
    ASSERT_TRUE(until) << seconds;
    EXPECT_LE(*until, 1.0) << seconds;
    EXPECT_NE(clockText(seconds + *until + 1e-6), clockText(seconds)) << seconds;
    EXPECT_EQ(clockText(seconds + *until - 1e-6), clockText(seconds)) << seconds;
  }
  EXPECT_DOUBLE_EQ(*secondsUntilClockTextChanges(0.5), 1.0);   // halves go up: "0:01" from 0.5
  EXPECT_DOUBLE_EQ(*secondsUntilClockTextChanges(-2.0), 2.5);  // below zero reads "0:00"
  EXPECT_FALSE(secondsUntilClockTextChanges(std::numeric_limits<double>::infinity()));
}

TEST(LookPace, LooksAMillisecondPastTheChangeWhileThePositionMoves) {
  LookPace pace;
  EXPECT_EQ(pace.after(0.0, true, 0.5), 501);         // the first look: not yet known to move
  EXPECT_EQ(pace.after(0.46875, true, 0.03125), 32);  // started late: the rest of the way
  EXPECT_EQ(pace.after(0.501, true, 1.0), 1001);
  EXPECT_EQ(pace.after(1.5, true, 0.0), 1);  // at the change itself: the next millisecond
}

TEST(LookPace, StandingWhilePlayingLooksLessOftenUpToOnceASecond) {
  LookPace pace;
  // A position that stands though the file plays: each look waits twice as long as the last.
  const int expected[] = {16, 32, 64, 128, 256, 512, 1000, 1000};
  for (const int wait : expected) EXPECT_EQ(pace.after(12.0, true, 0.0009765625), wait);
  EXPECT_EQ(pace.after(12.01, true, 0.0009765625), 1);  // moving again: the change is looked for at once
  EXPECT_EQ(pace.after(12.01, true, 0.0009765625), 16);
}

TEST(LookPace, NothingMovingNothingPlayingNoLook) {
  LookPace pace;
  EXPECT_EQ(pace.after(30.2, false, 0.3), std::nullopt);  // paused: no look until asked
  EXPECT_EQ(pace.after(30.2, false, 0.3), std::nullopt);
  EXPECT_EQ(pace.after(30.375, false, 0.125), 126);  // moved while paused (the last sound heard): once more
  EXPECT_EQ(pace.after(30.375, false, 0.125), std::nullopt);
  EXPECT_EQ(pace.after(30.375, true, 0.125), 126);         // playing again, the sound not yet heard
  EXPECT_EQ(pace.after(1e300, true, std::nullopt), 1000);  // no change to wait for: once a second
}

}  // namespace
}  // namespace ravnel
