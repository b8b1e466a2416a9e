/*
 * Checks how the rows of a scan become the lists of the folder catalogue. Each scanned file gives
 * one row in List80, List50 and List60, but a run of files from the same folder gives a single
 * name in List131, List130 and the search box. The number tagged onto a List130 row is that of the
 * run's first file, and folderOfRow() follows it into List80 to reach the path. Small scans pin
 * exact rows; generated scans are checked by expectFolderCatalogueOf() and against lists built by
 * single insertions.
 */
#include "catalogue/folder_catalogue.h"

#include "text/paths.h"
#include "catalogue/generated_scan.h"
#include "catalogue/tagged_entry.h"
#include "text/letter_case.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravnel {
namespace {

using ::testing::ElementsAre;

// Both members are outputs of one build, so they are returned as one value.
struct Built {
  CatalogueLists lists;
  UnsortedStringList searchBox;
};

// Builds the folder catalogue of folders given as (path, file count) in walk order.
Built buildFrom(const std::string& root, const std::vector<std::pair<std::string, int>>& folders) {
  Built b;
  b.lists.folderScanRoot = root;
  for (const auto& [path, files] : folders) {
    // A folder is known to the scan only through its files, so a count of 0 would add no row. The
    // files of one folder are added together, which makes them one run.
    for (int i = 0; i < files; ++i)
      b.lists.addFound(folderPrefix(path, '/'), "t" + std::to_string(i) + ".mp3", /*collectFileNames=*/false);
  }
  buildFolderCatalogue(b.lists, b.searchBox);
  return b;
}

// The folder path that search-box row i leads to.
std::string folderOfRow(const CatalogueLists& l, int i) {
  const auto entry = readTagged(l.List130.at(i), kFolderTag);
  // The helper returns a value, so it cannot use the fatal assertions. It gives back a text that
  // no absolute path equals, and the caller's comparison fails with it in the message.
  if (!entry) return "<untagged>";
  const auto arrival = arrivalValue(entry->arrival);
  if (!arrival || *arrival > l.List80.count()) return "<bad arrival>";
  // Numbers count from 1 and rows from 0.
  return std::string(l.List80.at(*arrival - 1));
}

TEST(FindFoldersTest, EmptyScanLeavesEveryListEmpty) {
  Built b;
  // Rows of an earlier catalogue, which an empty scan must clear away.
  b.lists.List131.insert("stale");
  b.searchBox.append("stale");
  buildFolderCatalogue(b.lists, b.searchBox);
  EXPECT_TRUE(b.searchBox.empty());
  EXPECT_TRUE(b.lists.List131.empty());
  EXPECT_TRUE(b.lists.List130.empty());
  EXPECT_TRUE(b.lists.List60.empty());
  EXPECT_TRUE(b.lists.List80.empty());
  EXPECT_TRUE(b.lists.List50.empty());
}

TEST(FindFoldersTest, FolderOfThreeFilesIsOneNameAndThreePaths) {
  const Built b = buildFrom("/home/ann", {{"/home/ann/Music/Jazz", 3}});
  EXPECT_THAT(b.searchBox.rows(), ElementsAre("jazz"));
  EXPECT_THAT(b.lists.List131.rows(), ElementsAre("jazz"));
  // Only the first file's number is kept; files 2 and 3 add no name row.
  EXPECT_THAT(b.lists.List130.rows(), ElementsAre("jazz??????????1"));
  EXPECT_THAT(b.lists.List80.rows(),
              ElementsAre("/home/ann/Music/Jazz", "/home/ann/Music/Jazz", "/home/ann/Music/Jazz"));
  EXPECT_THAT(b.lists.List50.rows(), ElementsAre("1", "2", "3"));
  // The path rows keep the case of the folder, unlike the name rows, and there is one for each
  // file.
  EXPECT_THAT(b.lists.List60.rows(),
              ElementsAre("/home/ann/Music/Jazz----1", "/home/ann/Music/Jazz----2", "/home/ann/Music/Jazz----3"));
}

TEST(FindFoldersTest, EachNameRowReachesItsOwnFolder) {
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, int>> folders;
    std::vector<std::string> names;
    std::vector<std::string> reached;
  };
  const Case cases[] = {
      {"same name in two places",
       {{"/d/rock/best", 2}, {"/d/pop/best", 1}},
       {"best", "best"},
       {"/d/rock/best", "/d/pop/best"}},
      {"a name that starts another",
       {{"/d/rock classics", 1}, {"/d/rock", 2}},
       {"rock", "rock classics"},
       {"/d/rock", "/d/rock classics"}},
      {"names differing only in case are two folders",
       {{"/d/Rock", 1}, {"/d/rock", 1}},
       {"rock", "rock"},
       {"/d/Rock", "/d/rock"}},
      {"last component at any depth",
       {{"/d/a/b/c/d/e/f/g/h/i/j/k/l/Deep", 1}},
       {"deep"},
       {"/d/a/b/c/d/e/f/g/h/i/j/k/l/Deep"}},
      {"separator inside a folder name",
       {{"/d/a----b", 1}, {"/d/what?", 1}},
       {"a----b", "what?"},
       {"/d/a----b", "/d/what?"}},
      {"files in the volume root", {{"/media/ann/USB STICK", 1}}, {"usb stick"}, {"/media/ann/USB STICK"}},
      {"files in the root of everything", {{"/", 2}}, {"/"}, {"/"}},
  };
  for (const Case& c : cases) {
    // The scan root is "/d" even for folders outside it; the expected names depend on the folder's
    // own path alone.
    const Built b = buildFrom("/d", c.folders);
    EXPECT_EQ(b.searchBox.rows(), c.names) << c.what;
    EXPECT_EQ(b.lists.List131.rows(), c.names) << c.what;
    std::vector<std::string> reached;
    // The rows are followed in list order, so this also fixes which of two equal names comes
    // first.
    for (int i = 0; i < b.lists.List130.count(); ++i) reached.push_back(folderOfRow(b.lists, i));
    EXPECT_EQ(reached, c.reached) << c.what;
  }
}

TEST(FindFoldersTest, ArrivalNumbersOfEqualNamesOrderAsText) {
  std::vector<std::pair<std::string, int>> folders;
  // One file in each folder, so a folder's number is simply its place in the walk.
  for (int i = 0; i < 12; ++i) folders.emplace_back("/d/f" + std::to_string(i) + "/best", 1);
  const Built b = buildFrom("/d", folders);
  EXPECT_EQ(b.lists.List130.at(0), "best??????????1");
  EXPECT_EQ(b.lists.List130.at(1), "best??????????10");
  // Compared as text, 10, 11 and 12 come between 1 and 2, which puts number 2 in row 4.
  EXPECT_EQ(b.lists.List130.at(4), "best??????????2");
}

// Every row-level promise of the folder catalogue, checked against the scan it came from.
void expectFolderCatalogueOf(const CatalogueLists& l, const UnsortedStringList& searchBox) {
  const int n = l.lstFoundFiles.count();
  ASSERT_EQ(l.List80.count(), n);
  ASSERT_EQ(l.List50.count(), n);
  ASSERT_EQ(l.List60.count(), n);
  std::vector<std::string> runStarts;  // the first row of each run, tagged as List130 must hold it
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(l.List80.at(k), withoutTrailingSeparator(l.List11.at(k)));
    EXPECT_EQ(l.List50.at(k), std::to_string(k + 1));
    // A run starts where the path differs from the row before: paths A, A, B start runs at rows 0
    // and 2, tagged 1 and 3.
    if (k == 0 || l.List80.at(k) != l.List80.at(k - 1)) {
      runStarts.push_back(composeTagged(lowerCase(lastComponent(l.List80.at(k))), kFolderTag, k + 1));
    }
  }
  auto list130 = std::vector<std::string>(l.List130.rows());
  // Both sides are sorted as plain text because only the set of rows is compared here. The real
  // order of List130 is checked against the inserted lists in the generated-scan test.
  std::sort(list130.begin(), list130.end());
  std::sort(runStarts.begin(), runStarts.end());
  EXPECT_EQ(list130, runStarts);

  // Fatal, because the loop reads both lists by the same row.
  ASSERT_EQ(l.List131.count(), l.List130.count());
  EXPECT_EQ(searchBox.rows(), l.List131.rows());
  for (int i = 0; i < l.List131.count(); ++i) {
    const auto entry = readTagged(l.List130.at(i), kFolderTag);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, l.List131.at(i)) << "row " << i;
    // Goes the whole way from name row to number to path, and the path's last component must give
    // the name again.
    EXPECT_EQ(lowerCase(lastComponent(folderOfRow(l, i))), l.List131.at(i)) << "row " << i;
    // Exactly one path row carries the name row's arrival number.
    int carriers = 0;
    // Each comparison adds 0 or 1. The numbers are compared as text, just as they stand in the
    // rows.
    for (const std::string_view row : l.List60.rows()) carriers += readTagged(row, kFileTag)->arrival == entry->arrival;
    EXPECT_EQ(carriers, 1) << l.List130.at(i);
  }
  for (const std::string_view row : l.List60.rows()) {
    const auto entry = readTagged(row, kFileTag);
    ASSERT_TRUE(entry);
    const auto arrival = arrivalValue(entry->arrival);
    ASSERT_TRUE(arrival) << row;
    // List60 is sorted by path and List80 is in arrival order; the number must join the two.
    EXPECT_EQ(entry->name, l.List80.at(*arrival - 1)) << row;
  }
}

TEST(FindFoldersTest, GeneratedScansKeepTheCatalogueRowsAligned) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::ScanGenerator generator(seed);
    Built b;
    const testing::GeneratedScan scan = generator.scan(25, 5);
    b.lists.folderScanRoot = scan.root;
    // The same setting as in buildFrom(): a folder catalogue is built without the file names.
    testing::fillScanLists(scan, b.lists, /*collectFileNames=*/false);
    buildFolderCatalogue(b.lists, b.searchBox);
    expectFolderCatalogueOf(b.lists, b.searchBox);

    // The same lists, built one sorted insertion at a time.
    SortedStringList list131, list130{kFolderTag}, list60{kFileTag};
    for (int k = 0; k < b.lists.List80.count(); ++k) {
      const std::string_view folder = b.lists.List80.at(k);
      // The generator gives each folder once, so a change of path means a new folder. The first
      // row has nothing before it and always starts one.
      if (k == 0 || folder != b.lists.List80.at(k - 1)) {
        const std::string name = lowerCase(lastComponent(folder));
        list130.insert(composeTagged(name, kFolderTag, k + 1));
        list131.insert(name);
      }
      // Outside the condition: every file gets a path row, not just the first of its folder.
      list60.insert(composeTagged(folder, kFileTag, k + 1));
    }
    EXPECT_EQ(b.lists.List131.rows(), list131.rows());
    EXPECT_EQ(b.lists.List130.rows(), list130.rows());
    EXPECT_EQ(b.lists.List60.rows(), list60.rows());
    // One failing seed is enough; later ones would only bury its messages.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(FindFoldersTest, FullScanListsFitEveryCatalogueList) {
  Built b;
  b.lists.folderScanRoot = "/";
  // Integer division gives rows 0, 1 and 2 to folder0, rows 3, 4 and 5 to folder1, and so on until
  // the scan lists are full.
  for (int k = 0; !b.lists.lstFoundFiles.full(); ++k) {
    b.lists.addFound("/m/folder" + std::to_string(k / 3) + "/", "t.mp3", /*collectFileNames=*/false);  // three a folder
  }
  buildFolderCatalogue(b.lists, b.searchBox);
  EXPECT_EQ(b.lists.List60.count(), StringList::kMaxRows);
  EXPECT_EQ(b.lists.List50.at(StringList::kMaxRows - 1), "32767");
  // Division rounded up: 32767 files make 10922 full folders and a last one with a single file, so
  // 10923 names.
  EXPECT_EQ(b.lists.List131.count(), (StringList::kMaxRows + 2) / 3);
  EXPECT_EQ(b.searchBox.rows(), b.lists.List131.rows());
  for (int i = 0; i < b.lists.List131.count(); ++i) {
    // Fatal, so a shift in the rows is reported once and not thousands of times. The folder names
    // are already lower case and can be compared as they are.
    ASSERT_EQ(lastComponent(folderOfRow(b.lists, i)), b.lists.List131.at(i)) << i;
  }
}

}  // namespace
}  // namespace ravnel
