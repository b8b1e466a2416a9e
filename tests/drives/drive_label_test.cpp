#include "drives/drive_label.h"

#include "text/letter_case.h"

#include <gtest/gtest.h>

namespace ravnel {
namespace {

std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

struct FitCase {
  const char* what;
  Drive drive;
  std::size_t room;  // characters the box has room for
  const char* shown;
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.what; }

class DriveLabelFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(DriveLabelFit, KeepsTheNameAndThePathsEnd) {
  const FitCase& c = GetParam();
  bool wholeCharacters = true;
  const std::string shown = fittedDriveLabel(c.drive, [&](std::string_view text) {
    wholeCharacters &= isValidUtf8(text);
    return characters(text) <= c.room;
  });
  EXPECT_EQ(shown, c.shown);
  EXPECT_TRUE(wholeCharacters) << "asked about a cut character";
}

INSTANTIATE_TEST_SUITE_P(
    , DriveLabelFit,
    ::testing::Values(
        FitCase{"WholeWhenItFits", {"Home", "/home/ann"}, 16, "Home (/home/ann)"},
        FitCase{"MiddleGivesWayOnALongPath", {"Home", "/home/ann/Music/Albums"}, 20, "Home (\u2026Music/Albums)"},
        FitCase{"JustTooNarrowLosesTheStart",
                {"USB STICK", "/media/ann/USB STICK"},
                31,
                "USB STICK (\u2026edia/ann/USB STICK)"},
        FitCase{"NeverCutsACharacter",
                {"M\u00fcsik", "/media/\u00e5s/M\u00fcsik \u00c5"},
                16,
                "M\u00fcsik (\u2026M\u00fcsik \u00c5)"},
        FitCase{"ALongNameAloneLosesItsEnd", {"A VERY LONG VOLUME NAME", "/media/x"}, 10, "A VERY LO\u2026"},
        FitCase{"NoRoomAtAllShowsTheEllipsis", {"Home", "/home/ann"}, 0, "\u2026"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace ravnel
