#include "text/outside_text.h"

namespace ravnel {
namespace {

// The length of the UTF-8 sequence starting with lead, or 1 for a byte that starts none.
std::size_t sequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// The code point of a whole, well-formed sequence at text[i] of length n; -1 otherwise.
long codePoint(std::string_view text, std::size_t i, std::size_t n) {
  if (n == 1 || i + n > text.size()) return -1;
  long value = static_cast<unsigned char>(text[i]) & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return -1;
    value = (value << 6) | (c & 0x3F);
  }
  return value;
}

bool isBidiControl(long c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

}  // namespace

std::string shortened(std::string_view text, std::size_t most) {
  if (text.size() <= most) return std::string(text);
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  std::size_t end = most >= kEllipsis.size() ? most - kEllipsis.size() : 0;
  // Back to the start of a character: never half a sequence before the ellipsis.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  std::string out(text.substr(0, end));
  out += kEllipsis;
  return out;
}

std::string withoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      if (lead == '\t' || lead == '\n' || lead == '\r')
        out.push_back(' ');
      else if (lead >= 0x20 && lead != 0x7F)
        out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    const std::size_t n = sequenceLength(lead);
    const long c = codePoint(text, i, n);
    if (c < 0) {  // not UTF-8: kept byte for byte
      out.push_back(text[i]);
      ++i;
      continue;
    }
    if (!(c >= 0x80 && c <= 0x9F) && !isBidiControl(c)) out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

std::string shownTag(std::string_view text) { return withoutControls(shortened(text, kLongestShownTag)); }

std::string isolated(std::string_view text) {
  std::string out = "\xE2\x81\xA8";  // U+2068 FIRST STRONG ISOLATE
  out.append(text);
  out += "\xE2\x81\xA9";  // U+2069 POP DIRECTIONAL ISOLATE
  return out;
}

}  // namespace ravnel
