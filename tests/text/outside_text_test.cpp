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

}  // namespace
}  // namespace ravnel::testing
