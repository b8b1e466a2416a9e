#include "text/hex_escapes.h"

#include <gtest/gtest.h>

#include <string>

namespace ravnel {
namespace {

TEST(HexEscapes, AMarkAndTwoDigitsAreOneByteAndAnythingElseStaysAsWritten) {
  struct Row {
    std::string text, mark, decoded;
  };
  const Row table[] = {
      {"a%20b", "%", "a b"},
      {"%41%62%7a%7A", "%", "Abzz"},
      {"%e2%82%AC", "%", "\xe2\x82\xac"},
      {"%00", "%", std::string(1, '\0')},
      {"100%", "%", "100%"},      // nothing after the mark
      {"%4", "%", "%4"},          // one digit at the end
      {"%4g%g4", "%", "%4g%g4"},  // not hex
      {"%%41", "%", "%A"},        // the first mark has no digits; the second has
      {"USB\\x20STICK", "\\x", "USB STICK"},
      {"\\x2", "\\x", "\\x2"},
      {"x20\\20", "\\x", "x20\\20"},  // half a mark
  };
  for (const Row& row : table) EXPECT_EQ(decodeHexEscapes(row.text, row.mark), row.decoded) << row.text;
}

}  // namespace
}  // namespace ravnel
