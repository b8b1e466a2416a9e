#include "playback/look_pace.h"

#include <algorithm>
#include <cmath>

namespace ravnel {

std::optional<int> LookPace::after(double position, bool playing, std::optional<double> untilChange) {
  const bool moved = last_.has_value() && position != *last_;
  last_ = position;
  if (!moved && !playing) {
    standing_ = kFrameMilliseconds;
    return std::nullopt;
  }
  // A millisecond past the change: the reading is then beyond it, also where the change is
  // "just past" a half second.
  int wait = kLongestMilliseconds;
  if (untilChange && std::isfinite(*untilChange))
    wait = static_cast<int>(std::clamp(std::floor(*untilChange * 1000.0) + 1.0, 1.0, kLongestMilliseconds + 1.0));
  if (moved) {
    standing_ = kFrameMilliseconds;
  } else {
    wait = std::max(wait, standing_);
    standing_ = std::min(standing_ * 2, kLongestMilliseconds);
  }
  return wait;
}

}  // namespace ravnel
