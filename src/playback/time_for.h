#pragma once
#include <string>

namespace ravnel {

// The elapsed-time text for a position in seconds: "Time: MM:SS", minutes with at least two digits.
// Both roundings are to the nearest integer with ties to even, so seconds stay within 0-59.
std::string timeText(double seconds);

}  // namespace ravnel
