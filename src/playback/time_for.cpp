#include "playback/time_for.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ravnel {
namespace {

// Ties to even whatever rounding mode the process is in.
double roundHalfEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff > 0.5) return floor + 1.0;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

int32_t toInt32(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// As printf's "%02d": at least two places, the sign taking one of them.
std::string twoPlaces(int32_t value) {
  if (value < 0) return "-" + std::to_string(-static_cast<int64_t>(value));
  return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

}  // namespace

std::string timeText(double seconds) {
  // A reading beyond 32-bit seconds is read as the farthest one, so that both fields come from the
  // same value and the seconds stay a remainder of the minutes.
  if (!std::isfinite(seconds)) seconds = 0.0;
  seconds = std::clamp(seconds, static_cast<double>(std::numeric_limits<int32_t>::min()),
                       static_cast<double>(std::numeric_limits<int32_t>::max()));
  const int32_t whole = toInt32(roundHalfEven(seconds));
  const int32_t minutes = whole / 60;
  const int32_t rest = toInt32(roundHalfEven(seconds - 60.0 * minutes));
  return "Time: " + twoPlaces(minutes) + ":" + twoPlaces(rest);
}

std::string clockText(double seconds) {
  if (!(seconds > 0.0)) seconds = 0.0;  // NaN too
  const long long total = std::llround(std::min(seconds, static_cast<double>(std::numeric_limits<int32_t>::max())));
  const long long rest = total % 60;
  return std::to_string(total / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

long long timeTextKey(double seconds) {
  const double halves = seconds * 2.0;
  if (!std::isfinite(halves) || std::fabs(halves) > 1e15) return std::numeric_limits<long long>::min();
  const double floor = std::floor(halves);
  return static_cast<long long>(floor) * 2 + (halves == floor ? 1 : 0);
}

// The whole second a reading rounds to changes at its upper half: ties to even keep an even second
// at its exact half and give an odd one up there, so "until" is to the half, or just past it.
std::optional<double> secondsUntilTimeTextChanges(double seconds) {
  if (!std::isfinite(seconds) || seconds >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  return std::max(0.0, roundHalfEven(seconds) + 0.5 - seconds);
}

// Halves up: the text changes exactly at the half, so from a half it is a whole second to the next.
std::optional<double> secondsUntilClockTextChanges(double seconds) {
  if (!std::isfinite(seconds) || seconds >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::nullopt;
  if (seconds < 0.0) return 0.5 - seconds;  // shown as "0:00", as zero is
  return std::floor(seconds + 0.5) + 0.5 - seconds;
}

}  // namespace ravnel
