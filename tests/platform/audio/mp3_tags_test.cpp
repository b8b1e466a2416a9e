// Tags from committed fixtures (tools/make-fixtures), in the encodings taggers write.
#include "platform/audio/mp3_tags.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ravnel {
namespace {

// Checks the text and length that readMp3Tags returns for small MP3 fixtures. Each row of expected
// values becomes one run of the parameterized test, named after its fixture file, while separate
// tests cover damaged tags, inputs that are not MP3, and a file whose ID3v2 tag must win. The
// tests share no state, so they can run in any order.
struct TagCase {
  const char* fixture;
  std::string title;
  std::vector<std::string> artists;
  std::string album;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TagCase;
// without it a failure would print the row as raw bytes.
void PrintTo(const TagCase& c, std::ostream* out) { *out << c.fixture; }

class Mp3TagsTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(Mp3TagsTest, ReadsTitleArtistAlbumAndLength) {
  const TagCase& c = GetParam();
  const std::optional<Mp3Tags> tags = readMp3Tags(std::string(RAVNEL_FIXTURES) + "/" + c.fixture);
  // ASSERT rather than EXPECT, because the lines below dereference the optional.
  ASSERT_TRUE(tags.has_value());
  EXPECT_EQ(tags->title, c.title);
  EXPECT_EQ(tags->artists, c.artists);
  EXPECT_EQ(tags->album, c.album);
  // Every tag fixture is a 0.5 s tone; libmpg123 counts the encoder's padding in these MPEG-2 files.
  EXPECT_NEAR(tags->lengthSeconds, 0.55, 0.05);
}

// Expected text is the same UTF-8 whatever the fixture's encoding: the Latin-1, UTF-8 and UTF-16
// rows all want "Björk". An absent field is an empty string, or an empty list for artists.
INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3TagsTest,
                         ::testing::Values(TagCase{"tags-none.mp3", "", {}, ""},
                                           TagCase{"tags-v1-latin1.mp3", "Café au lait", {"Björk"}, "Été"},
                                           TagCase{"tags-v1-utf8.mp3", "Café ☕", {"Björk"}, "Été"},
                                           TagCase{"tags-v2-latin1.mp3", "Café au lait", {"Björk"}, "Été"},
                                           TagCase{"tags-v2-utf16.mp3", "Café ☕ 日本", {"Björk"}, "Été"},
                                           TagCase{"tags-oversized.mp3",
                                                   [] {
                                                     std::string s;
                                                     // 750 times 4 letters: a title of 3000 bytes that
                                                     // must come back uncut.
                                                     for (int i = 0; i < 750; ++i) s += "Long";
                                                     return s;
                                                   }(),
                                                   {"Ravnel"},
                                                   ""}),
                         [](const ::testing::TestParamInfo<TagCase>& info) {
                           const std::string file = info.param.fixture;
                           std::string name;  // "tags-v1-latin1.mp3" reads "TagsV1Latin1"
                           bool upper = true;
                           // GoogleTest refuses test names with dashes or dots, and duplicates, so
                           // the four characters of ".mp3" are cut and dashes dropped. Fixture
                           // names must still differ after that.
                           for (const char c : file.substr(0, file.size() - 4)) {
                             if (c == '-') {
                               upper = true;
                               continue;
                             }
                             // The condition covers the whole && chain, so a digit after a dash is
                             // kept as it is: "v2-16" would give "V216".
                             name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
                             upper = false;
                           }
                           return name;
                         });

TEST(Mp3TagsFaults, BrokenTagsNeverCrashNorGiveMadeUpText) {
  // A lone UTF-16 surrogate ends the title there; a frame in an unknown encoding is left out.
  const std::optional<Mp3Tags> bad = readMp3Tags(std::string(RAVNEL_FIXTURES) + "/tags-bad-text.mp3");
  ASSERT_TRUE(bad.has_value());
  EXPECT_EQ(bad->title, "C");
  // The skipped frame leaves no entry at all, not an empty string.
  EXPECT_EQ(bad->artists, std::vector<std::string>{});
  // One bad frame must not cost the good ones.
  EXPECT_EQ(bad->album, "Été");
  // A header that claims 256 MB of tag leaves no audio to find in a file of a few KB.
  EXPECT_FALSE(readMp3Tags(std::string(RAVNEL_FIXTURES) + "/tags-lying-size.mp3").has_value());
}

TEST(Mp3TagsFaults, FilesThatAreNotMp3GiveNothing) {
  for (const char* fixture : {"broken-empty.mp3", "broken-text.mp3", "missing.mp3"})
    EXPECT_FALSE(readMp3Tags(std::string(RAVNEL_FIXTURES) + "/" + fixture).has_value()) << fixture;
  // On Linux a folder can be opened for reading and fails only at the read, unlike the missing
  // file above.
  EXPECT_FALSE(readMp3Tags(RAVNEL_FIXTURES).has_value());  // a folder
}

TEST(Mp3TagsFaults, Id3v2WinsOverId3v1) {
  const std::optional<Mp3Tags> tags = readMp3Tags(std::string(RAVNEL_FIXTURES) + "/tagged.mp3");
  ASSERT_TRUE(tags.has_value());
  EXPECT_EQ(tags->title, "Tone");
  EXPECT_EQ(tags->artists, std::vector<std::string>{"Ravnel"});
  EXPECT_EQ(tags->album, "Fixtures");
}

}  // namespace
}  // namespace ravnel
