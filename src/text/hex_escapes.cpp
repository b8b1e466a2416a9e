#include "text/hex_escapes.h"

namespace ravnel {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string decodeHexEscapes(std::string_view text, std::string_view mark) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!mark.empty() && text.substr(i).starts_with(mark) && i + mark.size() + 1 < text.size()) {
      const int high = hexValue(text[i + mark.size()]);
      const int low = hexValue(text[i + mark.size() + 1]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += mark.size() + 1;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace ravnel
