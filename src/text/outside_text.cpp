#include "text/outside_text.h"

#include "text/utf8.h"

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

// The length of the well-formed UTF-8 sequence at text[i] (no overlong forms, no surrogates, none
// above U+10FFFF), or 0 when the byte there starts none.
std::size_t wellFormedAt(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const std::size_t n = sequenceLength(at(0));
  if (n == 1) return at(0) < 0x80 ? 1 : 0;
  if (i + n > text.size()) return 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (at(0) == 0xE0) low = 0xA0;
  if (at(0) == 0xED) high = 0x9F;
  if (at(0) == 0xF0) low = 0x90;
  if (at(0) == 0xF4) high = 0x8F;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if ((at(k) & 0xC0) != 0x80) return 0;
  return n;
}

// Windows-1252's characters for 0x80-0x9F; 0 where it has none.
constexpr unsigned short kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                             0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                             0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                             0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool isRightToLeft(long c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool isBidiControl(long c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

}  // namespace

std::string shortened(std::string_view text, std::size_t most) {
  if (text.size() <= most) return std::string(text);
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  std::size_t end = most >= kEllipsis.size() ? most - kEllipsis.size() : 0;
  // Back to the start of a character: never half a sequence before the ellipsis. Only a
  // well-formed sequence counts: in text that is not UTF-8 each byte is a character of its own.
  for (std::size_t back = 1; back <= 3 && back <= end; ++back)
    if (wellFormedAt(text, end - back) > back) {
      end -= back;
      break;
    }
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

std::string readableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = wellFormedAt(text, i); n > 0) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i++]);
    const long c = byte >= 0xA0 ? byte : kWindows1252[byte - 0x80];
    if (c != 0) {
      appendUtf8(c, out);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

bool hasRightToLeft(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = wellFormedAt(text, i);
    if (n > 1 && isRightToLeft(codePoint(text, i, n))) return true;
    i += n > 0 ? n : 1;
  }
  return false;
}

std::string quotedName(std::string_view name) {
  // Cut before the work, so that a name of megabytes costs no more than a short one.
  const std::string clean = withoutControls(shortened(name, 4 * kLongestShownName));
  const std::string shown = shortened(readableText(clean), kLongestShownName);
  return hasRightToLeft(shown) ? isolated(shown) : shown;
}

std::string isolated(std::string_view text) {
  std::string out = "\xE2\x81\xA8";  // U+2068 FIRST STRONG ISOLATE
  out.append(text);
  out += "\xE2\x81\xA9";  // U+2069 POP DIRECTIONAL ISOLATE
  return out;
}

}  // namespace ravnel
