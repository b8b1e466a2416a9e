#include "text/letter_case.h"

#include <gtest/gtest.h>

namespace ravnel {
namespace {

struct CaseRow {
  std::string input, lower, upper;
};

TEST(Text, LowerAndUpperCaseAsciiAndUnicode) {
  const CaseRow rows[] = {
      {"", "", ""},
      {"Song.MP3", "song.mp3", "SONG.MP3"},
      {"ÄÖÜ Straße", "äöü straße", "ÄÖÜ STRASSE"},
      {"ΣΟΦΙΑ", "σοφια", "ΣΟΦΙΑ"},
      {"Ünïcödé-123", "ünïcödé-123", "ÜNÏCÖDÉ-123"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(lowerCase(row.input), row.lower) << row.input;
    EXPECT_EQ(upperCase(row.input), row.upper) << row.input;
  }
}

TEST(Text, InvalidUtf8BytesSurviveUnchanged) {
  // A Latin-1 name on a UTF-8 disk: the stray bytes stay, the valid letters around them change.
  const std::string latin1 =
      "Caf\xe9 \xff"
      "ABC\x80"
      "Ä";
  EXPECT_EQ(lowerCase(latin1),
            "caf\xe9 \xff"
            "abc\x80"
            "ä");
  EXPECT_EQ(upperCase("a\xc3"), "A\xc3");                 // truncated two-byte sequence at the end
  EXPECT_EQ(foldCase("\xed\xa0\x80X"), "\xed\xa0\x80x");  // encoded surrogate
}

TEST(Text, CompareIgnoresCaseAndOrdersByFoldedBytes) {
  EXPECT_EQ(compareIgnoringCase("SONG.mp3", "song.MP3"), 0);
  EXPECT_LT(compareIgnoringCase("a", "B"), 0);
  EXPECT_GT(compareIgnoringCase("b", "A"), 0);
  EXPECT_LT(compareIgnoringCase("abc", "abcd"), 0);
  EXPECT_EQ(compareIgnoringCase("STRASSE", "straße"), 0);  // full folding
  EXPECT_LT(compareIgnoringCase("zebra", "äpfel"), 0);     // folded bytes, not a locale's collation
  EXPECT_TRUE(equalIgnoringCase("Ärger", "äRGER"));
  EXPECT_TRUE(startsWithIgnoringCase("Rock Classics", "rOCK"));
  EXPECT_TRUE(startsWithIgnoringCase("Übermut", "üB"));
  EXPECT_FALSE(startsWithIgnoringCase("rock", "rocks"));
  EXPECT_TRUE(startsWithIgnoringCase("anything", ""));
}

}  // namespace
}  // namespace ravnel

namespace ravnel {
namespace {

TEST(Text, ValidUtf8IsToldFromOtherBytes) {
  for (const char* valid : {"", "plain", "caf\xc3\xa9", "\xe2\x98\x95", "\xf0\x9f\x8e\xb5"})
    EXPECT_TRUE(isValidUtf8(valid)) << valid;
  for (const char* invalid : {"caf\xe9", "\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xff"})
    EXPECT_FALSE(isValidUtf8(invalid)) << invalid;
}

}  // namespace
}  // namespace ravnel
