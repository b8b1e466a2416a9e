#pragma once
#include <optional>
#include <string>

namespace ravnel {

// The elapsed-time text for a position in seconds: "Time: MM:SS", minutes with at least two digits.
// Both roundings are to the nearest integer with ties to even, so seconds stay within 0-59.
std::string timeText(double seconds);

// Equal for two positions whose texts are equal: the text only changes at a half second, so the
// key is the half-second interval, with the exact half seconds (the ties) as intervals of their
// own. Lets a 1 ms timer skip formatting a text that cannot have changed.
long long timeTextKey(double seconds);

// Seconds of playing from `seconds` until timeText (or clockText) can read differently: to the upper
// edge of the whole second the position rounds to, at most one second. Nothing where no further
// playing changes the text (NaN, the infinities, the farthest reading).
std::optional<double> secondsUntilTimeTextChanges(double seconds);
std::optional<double> secondsUntilClockTextChanges(double seconds);

// A position or a length as the seek bar and the playlist's tooltips show it: "M:SS", to the
// nearest whole second (halves up), never below zero.
std::string clockText(double seconds);

}  // namespace ravnel
