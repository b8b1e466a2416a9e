/*
 * Checks the walk that reads one directory at a time, using trees held in memory. A directory is
 * read on entry, its subdirectories are walked from the last name to the first, and its own files
 * follow in ascending order. Each file adds a row to lstFoundFiles, List11 and, unless the options
 * forbid it, List12, so with names collected the same index means the same file in all three. A
 * walk can complete, fail, fill the lists or be cancelled, and the rows found until then stay. An
 * observer is told of directories and files and is asked whether to stop.
 */
#include "catalogue/walk.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ravnel {
namespace {

// A tree in memory: a directory's listing by path, and paths that fail to read.
class FakeReader : public DirectoryReader {
 public:
  std::map<std::string, DirectoryListing> tree;
  std::set<std::string> unreadable;
  // The error text to report, by path.
  std::map<std::string, std::string> failing;
  // Every read in order, failed ones included, so a directory read twice would show.
  std::vector<std::string> visited;

  // The two failure sets are looked up before the tree, so a test can give a directory a listing
  // and still make its read fail. A path found nowhere counts as unreadable, which the walk passes
  // over without an error.
  ReadResult read(const std::string& path) override {
    visited.push_back(path);
    ReadResult result;
    if (unreadable.count(path)) {
      result.status = ReadStatus::Unreadable;
    } else if (failing.count(path)) {
      result.status = ReadStatus::Failed;
      result.error = failing[path];
    } else if (tree.count(path)) {
      result.listing = tree[path];
    } else {
      result.status = ReadStatus::Unreadable;
    }
    return result;
  }
};

// The lists are returned however the walk ended, so a test can look at the rows of a partial walk.
// Pass outcome only where the ending matters.
ScanLists walk(FakeReader& reader, const std::string& root, WalkResult* outcome = nullptr,
               WalkObserver* observer = nullptr) {
  ScanLists lists;
  WalkResult result = walkDrive(root, reader, lists, WalkOptions{}, observer);
  if (outcome) *outcome = result;
  return lists;
}

TEST(Walk, PostOrderWithSubdirectoriesLastToFirst) {
  FakeReader reader;
  // A listing gives subdirectories first, then files. The files are given in descending order
  // here, so the expected rows come out only if the walk sorts them.
  reader.tree["/d"] = {{"x", "a"}, {"b.mp3", "A.mp3"}};
  reader.tree["/d/a"] = {{}, {"in-a.mp3"}};
  reader.tree["/d/x"] = {{"deep"}, {"c.mp3"}};
  reader.tree["/d/x/deep"] = {{}, {"z.mp3", "y.mp3"}};
  WalkResult result;
  const ScanLists lists = walk(reader, "/d", &result);
  EXPECT_EQ(result.end, WalkEnd::Completed);
  EXPECT_EQ(result.filesFound, 6);
  // x is walked before a; below x, deep's files come before x's own; the root's files come last.
  EXPECT_EQ(lists.lstFoundFiles.rows(), (std::vector<std::string>{"/d/x/deep/y.mp3", "/d/x/deep/z.mp3", "/d/x/c.mp3",
                                                                  "/d/a/in-a.mp3", "/d/A.mp3", "/d/b.mp3"}));
  // One row per file, not per folder: a folder with two files appears twice.
  EXPECT_EQ(lists.List11.rows(),
            (std::vector<std::string>{"/d/x/deep/", "/d/x/deep/", "/d/x/", "/d/a/", "/d/", "/d/"}));
  EXPECT_EQ(lists.List12.rows(), (std::vector<std::string>{"y.mp3", "z.mp3", "c.mp3", "in-a.mp3", "A.mp3", "b.mp3"}));
  EXPECT_EQ(reader.visited, (std::vector<std::string>{"/d", "/d/x", "/d/x/deep", "/d/a"}));  // each read once
}

TEST(Walk, RootWithTrailingSeparatorGetsNoDoubleSeparator) {
  FakeReader reader;
  reader.tree["/"] = {{"m"}, {"b.mp3", "a.mp3"}};
  // Paths are looked up exactly as built. If the walk asked for "//m", this entry would be missed
  // and c.mp3 would silently be absent.
  reader.tree["/m"] = {{}, {"c.mp3"}};
  const ScanLists lists = walk(reader, "/");
  EXPECT_EQ(lists.lstFoundFiles.rows(), (std::vector<std::string>{"/m/c.mp3", "/a.mp3", "/b.mp3"}));
  EXPECT_EQ(lists.List11.rows(), (std::vector<std::string>{"/m/", "/", "/"}));
}

// b is walked before a, and the root's own files come last: a directory that cannot be read for
// want of permission is passed over; any other failure abandons the walk, keeping what it found.
TEST(Walk, UnreadableDirectoryIsPassedOverAndOtherFailureAbandonsTheWalk) {
  struct Case {
    const char* what;
    // True makes /d/a unreadable, false makes its read fail with an error text.
    bool permission;
    WalkEnd end;
    std::string error;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"unreadable", true, WalkEnd::Completed, "", {"/d/b/found-first.mp3", "/d/root.mp3"}},
      {"failing", false, WalkEnd::Failed, "Input/output error", {"/d/b/found-first.mp3"}},
  };
  for (const Case& c : cases) {
    FakeReader reader;
    reader.tree["/d"] = {{"a", "b"}, {"root.mp3"}};
    reader.tree["/d/b"] = {{}, {"found-first.mp3"}};
    // This file must appear in neither case, although the tree lists it.
    reader.tree["/d/a"] = {{}, {"lost.mp3"}};
    if (c.permission)
      reader.unreadable.insert("/d/a");
    else
      reader.failing["/d/a"] = "Input/output error";
    WalkResult result;
    const ScanLists lists = walk(reader, "/d", &result);
    EXPECT_EQ(result.end, c.end) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
    // In the failing case root.mp3 is missing too, since the root's own files would only have come
    // after /d/a.
    EXPECT_EQ(lists.lstFoundFiles.rows(), c.found) << c.what;
  }
}

TEST(Walk, ListFullStopsAtTheLimitWithRowsStillParallel) {
  FakeReader reader;
  std::vector<std::string> many;
  // Starting at 100000 gives every number six digits, so the names sort in numeric order.
  for (int i = 0; i < 20000; ++i) many.push_back("f" + std::to_string(100000 + i) + ".mp3");
  reader.tree["/d"] = {{"one", "two"}, {}};
  reader.tree["/d/one"] = {{}, many};
  reader.tree["/d/two"] = {{}, many};
  WalkResult result;
  const ScanLists lists = walk(reader, "/d", &result);
  EXPECT_EQ(result.end, WalkEnd::ListFull);
  EXPECT_EQ(result.filesFound, StringList::kMaxRows);
  EXPECT_EQ(lists.lstFoundFiles.count(), StringList::kMaxRows);
  EXPECT_EQ(lists.List11.count(), StringList::kMaxRows);
  EXPECT_EQ(lists.List12.count(), StringList::kMaxRows);
  // "two" is walked first and gives 20000 rows, which leaves room for 12767 from "one". The last
  // row is therefore "/d/one/f112766.mp3", and its name must stand at the same index in List12.
  EXPECT_EQ(lists.lstFoundFiles.at(StringList::kMaxRows - 1),
            "/d/one/" + std::string(lists.List12.at(StringList::kMaxRows - 1)));
}

// ListFull means that a file found no room, not that the last row was taken: exactly 32767 files
// still complete the walk.
TEST(Walk, ExactlyAFullListIsNotListFull) {
  FakeReader reader;
  std::vector<std::string> names;
  for (int i = 0; i < StringList::kMaxRows; ++i) names.push_back(std::to_string(i) + ".mp3");
  reader.tree["/d"] = {{}, names};
  WalkResult result;
  walk(reader, "/d", &result);
  EXPECT_EQ(result.end, WalkEnd::Completed);
  EXPECT_EQ(result.filesFound, StringList::kMaxRows);
}

TEST(Walk, FolderScanLeavesFileNamesAlone) {
  FakeReader reader;
  reader.tree["/d"] = {{}, {"a.mp3"}};
  // The walk helper starts with empty lists and default options, so this test calls walkDrive
  // itself.
  ScanLists lists;
  lists.List12.append("kept from the last file scan");
  WalkOptions options;
  // With this off, List12 is neither emptied nor added to.
  options.collectFileNames = false;
  walkDrive("/d", reader, lists, options);
  EXPECT_EQ(lists.lstFoundFiles.rows(), (std::vector<std::string>{"/d/a.mp3"}));
  EXPECT_EQ(lists.List12.rows(), (std::vector<std::string>{"kept from the last file scan"}));
}

// Asks the walk to stop once it has found a number of files.
class CancelAfterFiles : public WalkObserver {
 public:
  explicit CancelAfterFiles(int files) : limit_(files) {}
  void enteringDirectory(const std::string& path) override { entered.push_back(path); }
  void fileFound(int filesSoFar) override { found_ = filesSoFar; }
  // Compares with "at least", so the answer stays true once the limit is reached, however often
  // the walk asks.
  bool cancelled() override { return found_ >= limit_; }
  std::vector<std::string> entered;

 private:
  int limit_;
  int found_ = 0;
};

TEST(Walk, CancelKeepsWhatWasFound) {
  FakeReader reader;
  reader.tree["/d"] = {{"a", "b"}, {"root.mp3"}};
  reader.tree["/d/b"] = {{}, {"b.mp3"}};
  reader.tree["/d/a"] = {{}, {"a.mp3"}};
  // The first file found is /d/b/b.mp3, which reaches the limit: /d/a is never entered and
  // root.mp3 is not added.
  CancelAfterFiles observer(1);
  WalkResult result;
  const ScanLists lists = walk(reader, "/d", &result, &observer);
  EXPECT_EQ(result.end, WalkEnd::Cancelled);
  EXPECT_EQ(observer.entered, (std::vector<std::string>{"/d", "/d/b"}));
  EXPECT_EQ(lists.lstFoundFiles.rows(), (std::vector<std::string>{"/d/b/b.mp3"}));
}

// Cancels while the walk is inside a directory's read, as the Cancel button can.
class CancelDuringRead : public WalkObserver {
 public:
  void enteringDirectory(const std::string&) override { entered_ = true; }
  // False before the first directory is entered and true from then on, so the walk has to ask
  // again between entering a directory and adding its files.
  bool cancelled() override { return entered_; }

 private:
  bool entered_ = false;
};

TEST(Walk, CancelDuringAReadAddsNoneOfThatDirectorysFiles) {
  FakeReader reader;
  reader.tree["/d"] = {{}, {"a.mp3", "b.mp3"}};
  CancelDuringRead observer;
  WalkResult result;
  const ScanLists lists = walk(reader, "/d", &result, &observer);
  EXPECT_EQ(result.end, WalkEnd::Cancelled);
  EXPECT_TRUE(lists.lstFoundFiles.empty());
}

TEST(Walk, NamesSortIgnoringCaseThenByBytes) {
  std::vector<std::string> names = {"b", "B", "a", "Ä", "ä", "C", "a b", "a-b"};
  sortNames(names);
  // Space sorts before '-', hence "a b" before "a-b". "B" and "b" are equal but for case, so the
  // lower byte puts "B" first. "Ä" comes after "C" because its UTF-8 bytes are higher than those
  // of the plain letters.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a b", "a-b", "B", "b", "C", "Ä", "ä"}));
}

}  // namespace
}  // namespace ravnel
