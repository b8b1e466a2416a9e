// A folder from outside: its MP3 files in path order, bounded and counted, each directory read once.
#include "catalogue/path_order_walk.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ravnel {
namespace {

using Paths = std::vector<std::string>;

// A tree in memory: a directory's listing by path (names in any order, as a disk gives them).
class TreeReader : public DirectoryReader {
 public:
  std::map<std::string, DirectoryListing> tree;
  std::set<std::string> unreadable;
  std::map<std::string, std::string> failing;
  Paths visited;

  ReadResult read(const std::string& path) override {
    visited.push_back(path);
    ReadResult result;
    if (failing.count(path)) {
      result.status = ReadStatus::Failed;
      result.error = failing[path];
    } else if (unreadable.count(path) || !tree.count(path)) {
      result.status = ReadStatus::Unreadable;
      result.error = "Cannot read the folder " + path + ": Permission denied.";
    } else {
      result.listing = tree[path];
    }
    return result;
  }
};

TreeReader album() {
  TreeReader reader;
  reader.tree["/m/Album"] = {{"cd2", "CD1", "Locked"}, {"z.mp3", "Intro.mp3", "cd1.mp3"}};
  reader.tree["/m/Album/CD1"] = {{}, {"10 ten.mp3", "02 two.mp3", "01 One.mp3"}};
  reader.tree["/m/Album/cd2"] = {{"Bonus"}, {"01 b.mp3"}};
  reader.tree["/m/Album/cd2/Bonus"] = {{}, {"x.mp3"}};
  reader.unreadable = {"/m/Album/Locked"};
  return reader;
}

TEST(PathOrderWalk, EachLevelsFilesAndFoldersComeTogetherByNameCaseBlind) {
  TreeReader reader = album();
  const PathOrderFiles found = filesInPathOrder("/m/Album", reader, 100);
  EXPECT_EQ(found.files,
            (Paths{"/m/Album/CD1/01 One.mp3", "/m/Album/CD1/02 two.mp3", "/m/Album/CD1/10 ten.mp3", "/m/Album/cd1.mp3",
                   "/m/Album/cd2/01 b.mp3", "/m/Album/cd2/Bonus/x.mp3", "/m/Album/Intro.mp3", "/m/Album/z.mp3"}));
  EXPECT_EQ(found.notTaken, 0u);
  EXPECT_EQ(found.error, "");  // a folder below that cannot be read is passed over
  EXPECT_EQ(reader.visited,
            (Paths{"/m/Album", "/m/Album/CD1", "/m/Album/cd2", "/m/Album/cd2/Bonus", "/m/Album/Locked"}));
}

TEST(PathOrderWalk, PastTheRoomFilesAreCountedNotTaken) {
  struct Case {
    std::size_t most;
    std::size_t taken;
    std::size_t counted;
  };
  for (const Case c : {Case{0, 0, 8}, Case{3, 3, 5}, Case{8, 8, 0}}) {
    TreeReader reader = album();
    const PathOrderFiles found = filesInPathOrder("/m/Album", reader, c.most);
    EXPECT_EQ(found.files.size(), c.taken) << c.most;
    EXPECT_EQ(found.notTaken, c.counted) << c.most;
  }
}

TEST(PathOrderWalk, AnUnreadableFolderAFailureAndAStopEndItKeepingWhatWasFound) {
  TreeReader locked = album();
  EXPECT_EQ(filesInPathOrder("/m/Album/Locked", locked, 10).error,
            "Cannot read the folder /m/Album/Locked: Permission denied.");

  TreeReader failing = album();
  failing.failing["/m/Album/cd2"] = "Cannot read the folder /m/Album/cd2: Input/output error.";
  const PathOrderFiles failed = filesInPathOrder("/m/Album", failing, 10);
  EXPECT_EQ(failed.files.size(), 4u);
  EXPECT_EQ(failed.error, "Cannot read the folder /m/Album/cd2: Input/output error.");

  TreeReader stopping = album();
  Paths told;
  const PathOrderFiles stopped = filesInPathOrder(
      "/m/Album", stopping, 10, [&] { return told.size() == 2; }, [&](const std::string& d) { told.push_back(d); });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stopped.files, (Paths{"/m/Album/CD1/01 One.mp3", "/m/Album/CD1/02 two.mp3", "/m/Album/CD1/10 ten.mp3",
                                  "/m/Album/cd1.mp3"}));
  EXPECT_EQ(told, (Paths{"/m/Album", "/m/Album/CD1"}));
}

}  // namespace
}  // namespace ravnel
