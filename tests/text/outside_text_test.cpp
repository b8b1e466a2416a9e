// Text from outside made safe to show: cut at a character, controls and direction overrides out,
// each field isolated.
#include "text/outside_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ravnel::testing {
namespace {

struct TextCase {
  const char* name;
  std::string given;
  std::string wanted;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class WithoutControls : public ::testing::TestWithParam<TextCase> {};

TEST_P(WithoutControls, LeavesOnlyWhatIsShown) { EXPECT_EQ(withoutControls(GetParam().given), GetParam().wanted); }

INSTANTIATE_TEST_SUITE_P(Text, WithoutControls,
                         ::testing::Values(TextCase{"PlainText", "Song 2 (live)", "Song 2 (live)"},
                                           TextCase{"AccentsAndOtherScripts",
                                                    "caf\xC3\xA9 "
                                                    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                                                    "caf\xC3\xA9 "
                                                    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
                                           TextCase{"TabsAndLineBreaksBecomeSpaces", "a\tb\r\nc", "a b  c"},
                                           TextCase{"OtherC0ControlsAndDelGo",
                                                    std::string("a\x01\x1b[31mb\x7f", 9) + std::string(1, '\0'),
                                                    "a[31mb"},
                                           TextCase{"C1ControlsGo",
                                                    "a\xC2\x85"
                                                    "b\xC2\x9F"
                                                    "c",
                                                    "abc"},
                                           TextCase{"RightToLeftOverrideGoes",
                                                    "\xE2\x80\xAE"
                                                    "evil.mp3",
                                                    "evil.mp3"},
                                           TextCase{"EmbeddingsAndIsolatesGo",
                                                    "\xE2\x80\xAA"
                                                    "a\xE2\x80\xAC\xE2\x81\xA6"
                                                    "b\xE2\x81\xA9",
                                                    "ab"},
                                           TextCase{"MarksStay",
                                                    "a\xE2\x80\x8F"
                                                    "b",
                                                    "a\xE2\x80\x8F"
                                                    "b"},
                                           TextCase{"BytesThatAreNotUtf8AreKept", "caf\xE9\xFF", "caf\xE9\xFF"},
                                           TextCase{"ACutSequenceIsKept", "a\xE2\x80", "a\xE2\x80"}),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(OutsideText, ShortenedCutsAtACharacterAndSaysSo) {
  EXPECT_EQ(shortened("abc", 3), "abc");
  EXPECT_EQ(shortened("abcdef", 5), "ab\xE2\x80\xA6");
  // "é" is two bytes: a cut inside it moves back before it.
  EXPECT_EQ(shortened("a\xC3\xA9\xC3\xA9xyz", 6), "a\xC3\xA9\xE2\x80\xA6");
  EXPECT_EQ(shortened("a\xC3\xA9\xC3\xA9xyz", 5), "a\xE2\x80\xA6");
  EXPECT_LE(shortened(std::string(30 << 20, 'x'), kLongestShownName).size(), kLongestShownName);
}

TEST(OutsideText, ATagIsBoundedAndIsolatedFromTheLinesAroundIt) {
  EXPECT_EQ(isolated("\xD7\xA9"), "\xE2\x81\xA8\xD7\xA9\xE2\x81\xA9");
  EXPECT_LE(shownTag(std::string(4 << 20, 'y')).size(), kLongestShownTag);
  EXPECT_EQ(shownTag("\xE2\x80\xAE"
                     "title\n"),
            "title ");
}

class ReadableText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadableText, ShowsEveryByte) { EXPECT_EQ(readableText(GetParam().given), GetParam().wanted); }

INSTANTIATE_TEST_SUITE_P(
    Text, ReadableText,
    ::testing::Values(TextCase{"Utf8StaysAsItIs", "caf\xC3\xA9 \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
                      TextCase{"Latin1ReadsAsLatin1", "Caf\xE9.mp3", "Caf\xC3\xA9.mp3"},
                      TextCase{"Windows1252QuotesRead", "\x93hi\x94 \x80", "\xE2\x80\x9Chi\xE2\x80\x9D \xE2\x82\xAC"},
                      TextCase{"ByteWithNoCharacterIsEscaped", "a\x81z", "a\\x81z"},
                      TextCase{"OverlongFormIsNotUtf8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
                      TextCase{"SurrogateIsNotUtf8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
                      TextCase{"CutSequenceReadsByteByByte", "a\xE2\x80", "a\xC3\xA2\xE2\x82\xAC"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(OutsideText, AQuotedNameCannotTurnTheSentenceAroundAndAlwaysReads) {
  // An override would show "Cannot open elif hcus on :exe.mp3".
  EXPECT_EQ(quotedName("\xE2\x80\xAE"
                       "exe.mp3"),
            "exe.mp3");
  EXPECT_EQ(quotedName("Caf\xE9.mp3"), "Caf\xC3\xA9.mp3");
  EXPECT_EQ(quotedName("a\nb.mp3"), "a b.mp3");
  // Right-to-left letters are kept, in an isolate of their own.
  EXPECT_EQ(quotedName("\xD7\xA9\xD7\x99\xD7\xA8 2.mp3"), isolated("\xD7\xA9\xD7\x99\xD7\xA8 2.mp3"));
  EXPECT_LE(quotedName(std::string(30 << 20, '\xE9')).size(), kLongestShownName);
}

TEST(OutsideText, ShortenedNeverSwallowsTextThatIsNotUtf8) {
  EXPECT_EQ(shortened(std::string(10, '\xA9'), 8), std::string(5, '\xA9') + "\xE2\x80\xA6");
}

}  // namespace
}  // namespace ravnel::testing
