// Files from outside the window: URLs, playlists and the checks, on a temporary folder.
#include "platform/qt/outside_files.h"
#include "text/file_url.h"
#include "support/fifo.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ravnel::testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

class OutsideFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir + "/lists");
  }
  std::string song(const std::string& name) {
    const std::string path = dir + "/" + name;
    fs::copy_file(std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3", path);
    return path;
  }
  std::string list(const std::string& name, const std::string& text) {
    const std::string path = dir + "/lists/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  TempTree tree{"outside"};
  const std::string dir = tree.root();
};

TEST_F(OutsideFilesTest, UrlsAndPathsOfAnyBytesOpenTheirFiles) {
  const std::string latin1 = song("caf\xe9.mp3");
  const std::string bom = song("\xef\xbb\xbfsong.mp3");
  const std::string colon = song("file:song.mp3");
  const OutsideFiles files = checkOutsideFiles(
      {fileUrlFromPath(latin1), bom, fileUrlFromPath(colon), "file://localhost" + fileUrlFromPath(latin1).substr(7)});
  EXPECT_EQ(files.playable, (Rows{latin1, bom, colon, latin1}));
  EXPECT_EQ(files.problems, Rows{});
}

TEST_F(OutsideFilesTest, NulOtherHostsAndOtherSchemesAreRefusedInPlainWords) {
  const std::string good = song("tone2s.mp3");
  const std::string withNul = fileUrlFromPath(good) + "%00.txt";
  const OutsideFiles files = checkOutsideFiles({withNul, "file://server" + good, "http://example.com/a.mp3",
                                                std::string("/m/a.mp3\0.txt", 13), dir + "/gone.mp3"});
  EXPECT_EQ(files.playable, Rows{});
  EXPECT_EQ(files.problems,
            (Rows{"Cannot open " + withNul + ": the name holds a NUL byte, which no file name can",
                  "Cannot open file://server" + good + ": files on other computers cannot be played (host server)",
                  "Cannot open http://example.com/a.mp3: only files on this computer can be played",
                  "Cannot open /m/a.mp3: the name holds a NUL byte, which no file name can",
                  "Cannot open gone.mp3: no such file"}));
}

TEST_F(OutsideFilesTest, PlaylistEntriesComeFromTheListsFolderAndMissingOnesAreReported) {
  const std::string a = song("a.mp3");
  const std::string b = song("caf\xc3\xa9.mp3");  // a UTF-8 name on the disk
  const std::string c = song("raw\xe9.mp3");      // a name that is not UTF-8
  const std::string m3u = list("mix.m3u",
                               "#EXTM3U\r\n#EXTINF:1,A\r\n../a.mp3\r\n"
                               "../missing.mp3\r\n"
                               "../caf\xe9.mp3\r\n"  // written in Latin-1, as an older program would
                               "../raw\xe9.mp3\r\n"  // the bytes as written name a file: those win
                               "../lists/mix.m3u\r\n"
                               "http://radio/stream\r\n");
  const OutsideFiles files = checkOutsideFiles({fileUrlFromPath(m3u)});
  EXPECT_EQ(files.playable, (Rows{dir + "/a.mp3", dir + "/caf\xc3\xa9.mp3", dir + "/raw\xe9.mp3"}));
  EXPECT_EQ(files.problems, (Rows{"Cannot open missing.mp3: no such file",
                                  "Cannot open mix.m3u: a playlist inside a playlist is not read",
                                  "Cannot open http://radio/stream: only files on this computer can be played"}));
  EXPECT_EQ(problemSummary(files.problems), "Cannot open missing.mp3: no such file (and 2 more not opened)");
}

TEST_F(OutsideFilesTest, AnM3u8ListWithABomAndAMissingListAreHandled) {
  song("\xc3\xa9t\xc3\xa9.mp3");
  const std::string m3u8 =
      list("UTF8.M3U8", "\xef\xbb\xbf\xc3\xa9t\xc3\xa9.mp3\n");  // names a file beside the list, where there is none
  const OutsideFiles files = checkOutsideFiles({m3u8, dir + "/lists/none.m3u", list("empty.m3u", "")});
  EXPECT_EQ(files.playable, Rows{});
  EXPECT_EQ(files.problems,
            (Rows{"Cannot open \xc3\xa9t\xc3\xa9.mp3: no such file", "Cannot open none.m3u: no such file",
                  "Cannot open empty.m3u: the playlist names no files"}));
}

TEST_F(OutsideFilesTest, AFifoNamedLikeAListIsRefusedWithoutWaitingForAWriter) {
  const Fifo fifo(dir + "/lists/stream.m3u");
  ASSERT_TRUE(fifo.made());
  const std::string later = song("later.mp3");
  OutsideFiles files;
  EXPECT_TRUE(returnsWithin(fifo, [&] { files = checkOutsideFiles({fifo.path(), later}); }));
  EXPECT_EQ(files.playable, Rows{later});
  EXPECT_EQ(files.problems, Rows{"Cannot open stream.m3u: not a regular file"});
}

TEST_F(OutsideFilesTest, PastTheRoomLeftNothingIsReadAndTheRestIsCounted) {
  const std::string a = song("a.mp3");
  const std::string b = song("b.mp3");
  // Past the room, the missing file is not looked at: no problem is reported for it.
  const std::string m3u = list("long.m3u", "#EXTM3U\n../a.mp3\n../b.mp3\n../missing.mp3\n\n# note\n../a.mp3\n");
  struct Case {
    std::vector<std::string> given;
    std::size_t room;
    Rows playable;
    int notAdded;
  };
  const Case cases[] = {
      {{a, b, a}, 2, {a, b}, 1},
      {{a, b}, 0, {}, 2},
      {{m3u}, 1, {dir + "/a.mp3"}, 3},
      {{m3u, b}, 2, {dir + "/a.mp3", dir + "/b.mp3"}, 3},
  };
  for (const Case& c : cases) {
    const OutsideFiles files = checkOutsideFiles(c.given, c.room);
    EXPECT_EQ(files.playable, c.playable) << c.room;
    EXPECT_EQ(files.notAdded, c.notAdded) << c.room;
    EXPECT_EQ(files.problems, Rows{}) << c.room;
  }
}

TEST_F(OutsideFilesTest, EmptyRelativeHugeAndEscapedSeparatorNamesAreRefusedBriefly) {
  const std::string good = song("tone.mp3");
  const std::string huge = "/" + std::string(30 << 20, 'n') + ".mp3";
  const std::string longPath = "/" + std::string(5000, 'p') + ".mp3";
  const OutsideFiles files =
      checkOutsideFiles({"", "tone.mp3", "file://" + dir + "/sub%2Ftone.mp3", huge, longPath, good});
  EXPECT_EQ(files.playable, Rows{good});
  ASSERT_EQ(files.problems.size(), 5u);
  EXPECT_EQ(files.problems[0], "Cannot open \"\": the name is empty");
  EXPECT_EQ(files.problems[1], "Cannot open tone.mp3: a relative name, and the folder it is relative to is not known");
  EXPECT_EQ(files.problems[2],
            "Cannot open file://" + dir +
                "/sub%2Ftone.mp3: the name holds an escaped separator (%2F), which no file name can");
  for (std::size_t i : {3u, 4u}) {
    EXPECT_NE(files.problems[i].find(": the name is too long for a file"), std::string::npos) << i;
    EXPECT_LT(files.problems[i].size(), 400u) << i;
  }
  EXPECT_EQ(uriForArgument("", dir), "");
}

TEST_F(OutsideFilesTest, AListLineOfMegabytesIsRefusedWithAShortMessage) {
  const std::string good = song("tone.mp3");
  const std::string m3u = list("huge.m3u", std::string(8 << 20, 'z') + "\n../tone.mp3\n");
  const OutsideFiles files = checkOutsideFiles({m3u});
  EXPECT_EQ(files.playable, Rows{good});
  ASSERT_EQ(files.problems.size(), 1u);
  EXPECT_LT(files.problems[0].size(), 400u);
  EXPECT_NE(files.problems[0].find(": the name is too long for a file"), std::string::npos);
}

TEST_F(OutsideFilesTest, WhatAListHoldsIsSaidAsItIs) {
  const std::string good = song("tone.mp3");
  std::string utf16;  // "../tone.mp3" and "../gone.mp3" as Windows' Notepad saves "Unicode", without its mark
  for (const char c : std::string("../tone.mp3\r\n../gone.mp3\r\n")) utf16 += std::string{c, '\0'};
  std::string noise;
  unsigned state = 7;
  for (int i = 0; i < (2 << 20); ++i) noise += static_cast<char>((state = state * 1103515245 + 12345) >> 16);
  const OutsideFiles files = checkOutsideFiles({list("notepad.m3u", utf16), list("noise.m3u", noise),
                                                list("evil.m3u",
                                                     "\xE2\x80\xAE"
                                                     "3pm.hcus on\n"),
                                                list("latin.m3u", "../Caf\xE9.mp3\n")});
  EXPECT_EQ(files.playable, Rows{good});
  EXPECT_EQ(files.problems, (Rows{"Cannot open gone.mp3: no such file", "Cannot open noise.m3u: not a playlist",
                                  // The override is not shown: the sentence cannot read backwards.
                                  "Cannot open 3pm.hcus on: no such file",
                                  // Bytes that are not UTF-8 read as the Latin-1 they most likely are.
                                  "Cannot open Caf\xC3\xA9.mp3: no such file"}));
}

}  // namespace
}  // namespace ravnel::testing
