/*
 * Checks how asked volumes and seek positions are brought into range before a player gets them,
 * with an empty optional for values that are not finite.
 */
#include "playback/media_player.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace ravnel {
namespace {

// NaN compares false with both bounds, so limiting to a range would not catch it by itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(PlayerRequests, VolumeStaysWithinSilentAndFullAndNoNumberIsPassedOver) {
  const std::pair<double, std::optional<double>> table[] = {
      {0.5, 0.5},
      {0.0, 0.0},
      {1.0, 1.0},
      {-0.01, 0.0},
      {1.5, 1.0},
      {kNaN, std::nullopt},
      {kInfinity, std::nullopt},
      {-kInfinity, std::nullopt},
  };
  for (const auto& [asked, level] : table) EXPECT_EQ(volumeLevel(asked), level) << asked;
}

// An infinite length sets no upper bound, so 12 stays 12; a length of -1 gives 0, not a negative
// target.
TEST(PlayerRequests, SeekStaysWithinTheFileAndNoNumberIsPassedOver) {
  struct Row {
    double seconds, length;
    std::optional<double> target;
  };
  const Row table[] = {
      {12.0, kInfinity, 12.0}, {-3.0, kInfinity, 0.0}, {12.0, 10.0, 10.0},         {-3.0, 10.0, 0.0},
      {4.0, 10.0, 4.0},        {4.0, -1.0, 0.0},       {kNaN, 10.0, std::nullopt}, {kInfinity, 10.0, std::nullopt},
  };
  for (const Row& row : table)
    EXPECT_EQ(seekTarget(row.seconds, row.length), row.target) << row.seconds << " in " << row.length;
}

}  // namespace
}  // namespace ravnel
