/*
 * Checks how the rows of a file scan become the lists of the file catalogue. Hand-written scans
 * pin exact rows, while generated and full-size scans go through expectCatalogueOf(), which checks
 * how the lists relate to each other. List1, List2, List5 and List8 stay in the order the files
 * arrived; List3, List6, List7, List13 and the search box are in name order. The number tagged
 * onto a List6 row, counted from 1, leads from a sorted name back to its file's row in the
 * arrival-ordered lists.
 */
#include "catalogue/file_catalogue.h"

#include "text/paths.h"
#include "catalogue/generated_scan.h"
#include "catalogue/tagged_entry.h"
#include "text/letter_case.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace ravnel {
namespace {

using ::testing::ElementsAre;

// The build fills both members, so they travel together; a fresh one for each scan starts with
// empty lists.
struct Built {
  CatalogueLists lists;
  UnsortedStringList searchBox;
};

// Builds the catalogue of files given as (folder, name) pairs in walk order.
Built buildFrom(const std::string& root, const std::vector<std::pair<std::string, std::string>>& files) {
  Built b;
  b.lists.fileScanRoot = root;
  // The order of these calls is the arrival order, so the first pair becomes number 1. The prefix
  // ends in the separator: "/d/Old" and "song.mp3" are stored as "/d/Old/song.mp3".
  for (const auto& [folder, name] : files) b.lists.addFound(folderPrefix(folder, '/'), name);
  buildFileCatalogue(b.lists, b.searchBox);
  return b;
}

TEST(FindTest, EmptyScanLeavesEveryListEmpty) {
  Built b;
  // Rows left from an earlier catalogue must not survive into the new one.
  b.lists.List1.append("/old/x.mp3");
  b.lists.List3.insert("x.mp3");
  b.searchBox.append("x.mp3");
  buildFileCatalogue(b.lists, b.searchBox);
  // Pointers to the common base let one loop cover sorted and unsorted lists alike.
  const std::vector<const StringList*> lists = {&b.lists.List1,  &b.lists.List2, &b.lists.List5,
                                                &b.lists.List8,  &b.lists.List3, &b.lists.List6,
                                                &b.lists.List13, &b.lists.List7, &b.searchBox};
  for (const StringList* list : lists) {
    EXPECT_TRUE(list->empty());
  }
}

TEST(FindTest, SameNameInTwoFoldersGivesTwoRowsTaggedInArrivalOrder) {
  // /d/Old is walked before /d/Music, so its file arrives first.
  const Built b = buildFrom("/d", {{"/d/Old", "song.mp3"}, {"/d/Music", "Song.MP3"}});
  // Lower-casing makes the two names equal, yet both rows stay: each stands for a file of its own.
  EXPECT_THAT(b.searchBox.rows(), ElementsAre("song.mp3", "song.mp3"));
  EXPECT_THAT(b.lists.List3.rows(), ElementsAre("song.mp3", "song.mp3"));
  // "/d/Music" sorts before "/d/Old", but the numbers follow the walk, so the file in Old is 1.
  EXPECT_THAT(b.lists.List6.rows(), ElementsAre("song.mp3----1", "song.mp3----2"));
  EXPECT_THAT(b.lists.List2.rows(), ElementsAre("song.mp3", "song.mp3"));
  EXPECT_THAT(b.lists.List5.rows(), ElementsAre("1", "2"));
  // Paths are opened later, so they keep the lister's case.
  EXPECT_THAT(b.lists.List1.rows(), ElementsAre("/d/Old/song.mp3", "/d/Music/Song.MP3"));
  EXPECT_THAT(b.lists.List8.rows(), ElementsAre("/d/Old", "/d/Music"));
}

TEST(FindTest, FileInVolumeRootKeepsRootAsItsFolder) {
  struct Case {
    std::string root, list1, list8;
  };
  // The root "/" is the special case: its separator is the whole path and must stay, while the
  // other folders are listed without a trailing one.
  for (const Case& c : {Case{"/", "/Hit.mp3", "/"}, Case{"/home/ann", "/home/ann/Hit.mp3", "/home/ann"},
                        Case{"/media/ann/USB STICK", "/media/ann/USB STICK/Hit.mp3", "/media/ann/USB STICK"}}) {
    const Built b = buildFrom(c.root, {{c.root, "Hit.mp3"}});
    EXPECT_THAT(b.lists.List1.rows(), ElementsAre(c.list1)) << c.root;
    EXPECT_THAT(b.lists.List8.rows(), ElementsAre(c.list8)) << c.root;
    EXPECT_THAT(b.lists.List2.rows(), ElementsAre("hit.mp3")) << c.root;
  }
}

TEST(FindTest, NameHoldingTheSeparatorReadsBackWhole) {
  const Built b = buildFrom("/", {{"/m", "x.mp3"}, {"/m/a", "a----b.mp3"}});
  // The name that arrived second sorts first, so row 0 carries the number 2.
  EXPECT_THAT(b.lists.List6.rows(), ElementsAre("a----b.mp3----2", "x.mp3----1"));
  // The name itself holds "----", so only the last separator may split the row; splitting
  // "a----b.mp3----2" at the first would give the name "a".
  const auto entry = readTagged(b.lists.List6.at(0), kFileTag);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "a----b.mp3");
  EXPECT_EQ(entry->arrival, "2");
}

TEST(FindTest, EqualNamesOrderTheirArrivalNumbersAsText) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 12; ++i) files.emplace_back("/f" + std::to_string(i), "x.mp3");
  const Built b = buildFrom("/", files);
  EXPECT_EQ(b.lists.List6.at(0), "x.mp3----1");
  EXPECT_EQ(b.lists.List6.at(1), "x.mp3----10");
  // Text order runs 1, 10, 11, 12, 2, which puts number 2 in row 4. Rows with equal names are
  // therefore not in arrival order once there are ten or more.
  EXPECT_EQ(b.lists.List6.at(4), "x.mp3----2");
}

// What the catalogue must be, built the slow way: one sorted insertion at a time.
struct Reference {
  std::vector<std::string> List3, List6;
};

// Reads only the scan's names and shares no step with buildFileCatalogue() beyond lower-casing,
// tagging and the sorted list, so an error in the build's own ordering shows up as a difference.
Reference insertOneByOne(const CatalogueLists& scan) {
  SortedStringList list3;
  SortedStringList list6{kFileTag};
  for (int k = 0; k < scan.List12.count(); ++k) {
    const std::string name = lowerCase(scan.List12.at(k));
    list3.insert(name);
    list6.insert(composeTagged(name, kFileTag, k + 1));
  }
  return {std::vector<std::string>(list3.rows()), std::vector<std::string>(list6.rows())};
}

// Every row-level promise of the catalogue, checked against the scan it came from.
void expectCatalogueOf(const CatalogueLists& l, const UnsortedStringList& searchBox) {
  const int n = l.lstFoundFiles.count();
  // Fatal, because the loop below indexes all of these lists by the same row.
  ASSERT_EQ(l.List1.count(), n);
  ASSERT_EQ(l.List2.count(), n);
  ASSERT_EQ(l.List5.count(), n);
  ASSERT_EQ(l.List8.count(), n);
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(l.List1.at(k), l.lstFoundFiles.at(k));
    EXPECT_EQ(l.List2.at(k), lowerCase(l.List12.at(k)));
    EXPECT_EQ(l.List5.at(k), std::to_string(k + 1));
    EXPECT_EQ(joinPath(l.List8.at(k), l.List12.at(k)), l.List1.at(k)) << "folder and name rebuild the path";
  }
  ASSERT_EQ(l.List3.count(), n);
  EXPECT_EQ(l.List6.count(), n);
  EXPECT_EQ(l.List7.rows(), l.List3.rows());
  EXPECT_EQ(l.List13.rows(), l.List3.rows());
  EXPECT_EQ(searchBox.rows(), l.List3.rows());
  std::set<int> arrivals;
  for (int j = 0; j < n; ++j) {
    const auto entry = readTagged(l.List6.at(j), kFileTag);
    ASSERT_TRUE(entry) << j;
    EXPECT_EQ(entry->name, l.List3.at(j)) << "row " << j;
    const auto arrival = arrivalValue(entry->arrival);
    ASSERT_TRUE(arrival) << l.List6.at(j);
    // Arrival numbers count from 1 and rows from 0, hence the subtraction.
    EXPECT_EQ(l.List2.at(*arrival - 1), l.List3.at(j)) << "row " << j << " reaches its own file";
    arrivals.insert(*arrival);
  }
  // The set drops repeats: numbers 1, 1, 3 for three files would leave a size of 2.
  EXPECT_EQ(static_cast<int>(arrivals.size()), n) << "each file is tagged once";
}

TEST(FindTest, GeneratedScansKeepTheCatalogueRowsAligned) {
  // Fixed seeds make each run the same, and the trace names the one to replay.
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::ScanGenerator generator(seed);
    Built b;
    const testing::GeneratedScan scan = generator.scan(25, 5);
    b.lists.fileScanRoot = scan.root;
    testing::fillScanLists(scan, b.lists);
    buildFileCatalogue(b.lists, b.searchBox);
    expectCatalogueOf(b.lists, b.searchBox);
    const Reference reference = insertOneByOne(b.lists);
    EXPECT_EQ(b.lists.List3.rows(), reference.List3);
    EXPECT_EQ(b.lists.List6.rows(), reference.List6);
    // Stops at the first failing seed, so the log is not flooded by the seeds after it.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(FindTest, FullScanListsFitEveryCatalogueList) {
  testing::ScanGenerator generator(7);
  Built b;
  b.lists.fileScanRoot = "/";
  while (!b.lists.lstFoundFiles.full()) {
    // The suffix cycles through 0 to 499, so neighbouring files lie in different folders.
    const std::string folder = "/" + generator.word() + std::to_string(b.lists.lstFoundFiles.count() % 500);
    b.lists.addFound(folderPrefix(folder, '/'), generator.fileName());
  }
  ASSERT_EQ(b.lists.lstFoundFiles.count(), StringList::kMaxRows);
  buildFileCatalogue(b.lists, b.searchBox);
  expectCatalogueOf(b.lists, b.searchBox);
  // Numbers count from 1, so the last row's number equals the row limit.
  EXPECT_EQ(b.lists.List5.at(StringList::kMaxRows - 1), "32767");
  EXPECT_TRUE(b.searchBox.full());
}

TEST(FindTest, ScanListsOfUnequalLengthGiveOnlyWholeFiles) {
  Built b;
  b.lists.List11.append("/a/");
  b.lists.List12.append("one.mp3");
  b.lists.lstFoundFiles.append("/a/one.mp3");
  // List11 now has two rows and the others one; the catalogue must stop at the shortest list.
  b.lists.List11.append("/a/");  // a row the other lists lack
  buildFileCatalogue(b.lists, b.searchBox);
  EXPECT_THAT(b.lists.List1.rows(), ElementsAre("/a/one.mp3"));
  EXPECT_THAT(b.lists.List8.rows(), ElementsAre("/a"));
  EXPECT_THAT(b.searchBox.rows(), ElementsAre("one.mp3"));
}

}  // namespace
}  // namespace ravnel
