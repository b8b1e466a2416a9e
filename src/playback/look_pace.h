#pragma once
// When a display of the position looks at it next: when what it shows can change, taking the
// position to run at the clock's pace, as it does while a file plays. A position never runs ahead
// of the clock, so a look comes on time or early, never late; one that finds the position behind
// (the sound starting again after a seek or a new file) looks again for the rest of the way. One
// that finds it standing while the file plays (a share that is slow to answer) looks again later
// each time, up to once a second, and one that finds it standing while nothing plays looks no
// more: the owner asks for a look when something happens (a seek, a new file, a play state).
#include <optional>

namespace ravnel {

class LookPace {
 public:
  static constexpr int kFrameMilliseconds = 16;      // about 60 frames a second: no display changes faster
  static constexpr int kLongestMilliseconds = 1000;  // between looks at a position that stands

  // After a look at `position`: milliseconds until the next, or none. `untilChange` is the seconds
  // of playing until what is shown can change (none: no playing changes it).
  std::optional<int> after(double position, bool playing, std::optional<double> untilChange);

 private:
  std::optional<double> last_;         // the position of the look before
  int standing_ = kFrameMilliseconds;  // the least wait while the position stands
};

}  // namespace ravnel
