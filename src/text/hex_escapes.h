#pragma once
// Bytes written as a mark and two hex digits: "%20" in a file: URL, "\x20" in a udev label name.
#include <string>
#include <string_view>

namespace ravnel {

// text with each mark followed by two hex digits (either case) turned into the byte they spell;
// a mark without two digits after it stays as written.
std::string decodeHexEscapes(std::string_view text, std::string_view mark);

}  // namespace ravnel
