/*
 * Checks the minutes-and-seconds text clockText makes of a position, at the rounding edges and for
 * negative, NaN and huge values.
 */
#include "playback/time_for.h"

#include <gtest/gtest.h>

#include <limits>

namespace ravnel {
namespace {

// Halves round up here: 0.5 gives 0:01, where timeText gives 00:00 for it.
TEST(ClockText, MinutesAndTwoPlacesOfSecondsNeverBelowZero) {
  const std::pair<double, const char*> table[] = {
      {0.0, "0:00"},
      {0.4, "0:00"},
      {0.5, "0:01"},
      {9.0, "0:09"},
      {59.4, "0:59"},
      {59.5, "1:00"},
      {61.0, "1:01"},
      {600.0, "10:00"},
      {3725.0, "62:05"},
      {-3.0, "0:00"},
      {std::numeric_limits<double>::quiet_NaN(), "0:00"},
      {1e300, "35791394:07"},  // the farthest 32-bit second
  };
  for (const auto& [seconds, text] : table) EXPECT_EQ(clockText(seconds), text) << seconds;
}

}  // namespace
}  // namespace ravnel
