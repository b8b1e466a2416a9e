#include "playlist/m3u_list.h"
#include "text/outside_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace ravnel {
namespace {

std::vector<std::string> paths(const std::vector<M3uEntry>& entries) {
  std::vector<std::string> out;
  for (const M3uEntry& entry : entries) out.push_back(entry.problem.empty() ? entry.path : "refused: " + entry.problem);
  return out;
}

TEST(M3uListTest, EntriesAreTheLinesThatAreNeitherBlankNorComments) {
  const std::string text =
      "\xef\xbb\xbf#EXTM3U\r\n"
      "#EXTINF:183,Ann - Song\r\n"
      "song.mp3\r\n"
      "\r\n"
      "  # an indented comment\n"
      "sub/other.mp3\n"
      "../up.mp3\r"
      "/abs/a.mp3\n"
      "file:///abs/caf%E9.mp3\n"
      "file://server/x.mp3\n"
      "http://radio/stream\n"
      "last.mp3";
  EXPECT_EQ(paths(m3uEntries(text, "/home/ann/lists")),
            (std::vector<std::string>{
                "/home/ann/lists/song.mp3", "/home/ann/lists/sub/other.mp3", "/home/ann/up.mp3", "/abs/a.mp3",
                "/abs/caf\xe9.mp3", "refused: files on other computers cannot be played (host server)",
                "refused: only files on this computer can be played", "/home/ann/lists/last.mp3"}));
}

TEST(M3uListTest, ALineThatIsNotUtf8AlsoOffersItsLatin1Reading) {
  const std::vector<M3uEntry> entries = m3uEntries("caf\xe9.mp3\ncaf\xc3\xa9.mp3\n", "/m");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, "/m/caf\xe9.mp3");  // the bytes as written come first
  EXPECT_EQ(entries[0].latin1Path, "/m/caf\xc3\xa9.mp3");
  EXPECT_EQ(entries[0].line, "caf\xe9.mp3");
  EXPECT_EQ(entries[1].path, "/m/caf\xc3\xa9.mp3");
  EXPECT_EQ(entries[1].latin1Path, "");  // already UTF-8: no second reading
}

TEST(M3uListTest, EmptyAndCommentOnlyListsHaveNoEntries) {
  EXPECT_TRUE(m3uEntries("", "/m").empty());
  EXPECT_TRUE(m3uEntries("#EXTM3U\n\n#EXTINF:1,x\n", "/m").empty());
  EXPECT_TRUE(m3uEntries("\xef\xbb\xbf", "/m").empty());
}

TEST(M3uListTest, ListsAreKnownByTheirEndingInAnyCase) {
  for (const char* name : {"/m/a.m3u", "/m/A.M3U8", "b.M3u"}) EXPECT_TRUE(isM3uList(name)) << name;
  for (const char* name : {"/m/a.mp3", "/m/.m3u", "/m/a.m3u.txt", "/m/m3u"}) EXPECT_FALSE(isM3uList(name)) << name;
}

TEST(M3uListTest, NamesAreTakenAsAFileNameCanBe) {
  const std::string huge(5 << 20, 'x');
  const std::string text = std::string("   /abs/indented.mp3\n\tsub/../tab.mp3\nbad\0name.mp3\n", 50) +
                           "./a/./b//c.mp3\n../../../../up.mp3\n" + huge + "\nlast.mp3\n";
  const std::vector<M3uEntry> entries = m3uEntries(text, "/m/lists");
  EXPECT_EQ(paths(entries),
            (std::vector<std::string>{
                "/abs/indented.mp3", "/m/lists/tab.mp3", "refused: the name holds a NUL byte, which no file name can",
                "/m/lists/a/b/c.mp3", "/up.mp3", "refused: the name is too long for a file", "/m/lists/last.mp3"}));
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[2].line, "bad");                     // up to the NUL
  EXPECT_LE(entries[5].line.size(), kLongestShownName);  // a message never quotes megabytes
}

TEST(M3uListTest, AListInUtf16IsReadInEitherByteOrder) {
  const std::string name = "caf\xc3\xa9 \xf0\x9f\x8e\xb5.mp3\r\n";  // a letter outside the BMP too
  std::string little = "\xff\xfe", big = "\xfe\xff";
  for (const char32_t c : std::u32string(U"caf\u00e9 \U0001F3B5.mp3\r\n")) {
    std::vector<char16_t> units;
    if (c > 0xFFFF) {
      units = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
               static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
    } else {
      units = {static_cast<char16_t>(c)};
    }
    for (const char16_t u : units) {
      little += static_cast<char>(u & 0xFF);
      little += static_cast<char>(u >> 8);
      big += static_cast<char>(u >> 8);
      big += static_cast<char>(u & 0xFF);
    }
  }
  EXPECT_EQ(listTextAsUtf8(little), name);
  EXPECT_EQ(listTextAsUtf8(big), name);
  // Written without the mark, as some editors save "Unicode": known by where its zero bytes fall.
  EXPECT_EQ(listTextAsUtf8(little.substr(2)), name);
  EXPECT_EQ(listTextAsUtf8(big.substr(2)), name);
  EXPECT_EQ(listTextAsUtf8("plain.mp3\n"), "plain.mp3\n");
  EXPECT_EQ(listTextAsUtf8("caf\xe9.mp3\n"), "caf\xe9.mp3\n");  // Latin-1 is left as it is
  EXPECT_EQ(paths(m3uEntries(listTextAsUtf8(little), "/m")),
            (std::vector<std::string>{"/m/caf\xc3\xa9 \xf0\x9f\x8e\xb5.mp3"}));
}

TEST(M3uListTest, OnlyTextReadsAsAPlaylist) {
  struct Case {
    const char* what;
    std::string text;
    bool list;
  };
  std::string random;
  unsigned state = 12345;
  for (int i = 0; i < 1 << 16; ++i) {
    state = state * 1103515245 + 12345;
    random += static_cast<char>(state >> 16);
  }
  const Case cases[] = {
      {"names and comments", "#EXTM3U\r\n#EXTINF:12,A\r\na.mp3\r\n\tb.mp3\f\n\x1A", true},
      {"names in Latin-1", "caf\xe9.mp3\n", true},
      {"an empty list", "", true},
      {"a stray control in a long list", std::string(500, 'a') + "\x01.mp3\n", true},
      {"a NUL byte", std::string("a.mp3\n\0b.mp3\n", 13), false},
      {"random bytes", random, false},
      {"random bytes without NULs",
       [&] {
         std::string r = random;
         std::replace(r.begin(), r.end(), '\0', 'x');
         return r;
       }(),
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(readsAsPlaylist(c.text), c.list) << c.what;
}

}  // namespace
}  // namespace ravnel
