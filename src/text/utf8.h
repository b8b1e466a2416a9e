#pragma once
// UTF-8 from code points, for text the player decodes itself (UTF-16 lists, Windows-1252 names).
#include <string>

namespace ravnel {

// Appends the code point c (0 to U+10FFFF) to out as UTF-8.
void appendUtf8(long c, std::string& out);

}  // namespace ravnel
