#pragma once
// Case handling for catalogue text: UTF-8 bytes in, UTF-8 bytes out. Bytes that are not valid
// UTF-8 pass through unchanged, so a name that cannot be decoded still compares and still opens.
#include <string>
#include <string_view>

namespace ravnel {

std::string lowerCase(std::string_view text);
std::string upperCase(std::string_view text);
// Full Unicode case folding; the basis of every case-insensitive comparison.
std::string foldCase(std::string_view text);
// The same into out (replacing its contents, reusing its buffer), for loops over many rows.
void lowerCaseInto(std::string_view text, std::string& out);
void foldCaseInto(std::string_view text, std::string& out);

// Negative, zero or positive as a sorts before, with or after b, ignoring case
// (the byte order of the folded texts).
int compareIgnoringCase(std::string_view a, std::string_view b);
bool equalIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

// Whether text is well-formed UTF-8 throughout.
bool isValidUtf8(std::string_view text);

}  // namespace ravnel
