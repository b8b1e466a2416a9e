#include "playlist/m3u_list.h"

#include <gtest/gtest.h>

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
                "/home/ann/lists/song.mp3", "/home/ann/lists/sub/other.mp3", "/home/ann/lists/../up.mp3", "/abs/a.mp3",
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

}  // namespace
}  // namespace ravnel
