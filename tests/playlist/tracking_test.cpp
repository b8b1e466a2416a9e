/*
 * Checks the folder label shown for a typed file name, as trackedFolderLabel finds it in the file
 * catalogue. The name is looked up in List7, the row's tagged entry in List6 gives an arrival
 * number, and that number leads to a folder in List8. Hand-made catalogues fix the rules, and
 * trackByFullLoop, a plain scan of the rows, serves as the reference for generated and full-size
 * catalogues. Among equal names the last one that reaches a showable folder decides.
 */
#include "playlist/tracking.h"

#include "text/paths.h"
#include "catalogue/generated_scan.h"
#include "catalogue/tagged_entry.h"
#include "text/letter_case.h"
#include "playlist/catalogue_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ravnel {
namespace {

using testing::addFiles;
using testing::addFolders;

// An empty result tells the caller to leave the present label alone; it is not an empty label.
std::optional<std::string> keep() { return std::nullopt; }

TEST(TrackingTest, LabelFollowsTheTypedName) {
  struct Case {
    std::string what;
    std::string root;
    std::vector<testing::FolderAndName> files;
    std::string typed;
    std::optional<std::string> label;
  };
  // The text is compared as typed with names in lower case: song.mp3 finds Song.mp3, but Song.mp3
  // misses even song.mp3. A file directly in the scan root has no label of its own, so an earlier
  // equal row may answer instead.
  const Case cases[] = {
      {"exact name", "/home/ann", {{"/home/ann/Music/Rock", "Song.mp3"}}, "song.mp3", "ROCK"},
      {"case counts", "/home/ann", {{"/home/ann/Music/Rock", "song.mp3"}}, "Song.mp3", keep()},
      {"partial name", "/home/ann", {{"/home/ann/Music/Rock", "song.mp3"}}, "song", keep()},
      {"empty catalogue", "/home/ann", {}, "song.mp3", keep()},
      {"file in the volume root", "/home/ann", {{"/home/ann", "song.mp3"}}, "song.mp3", keep()},
      {"file in /", "/", {{"/", "song.mp3"}}, "song.mp3", keep()},
      {"last equal row wins", "/d", {{"/d/Old", "song.mp3"}, {"/d/Music", "Song.MP3"}}, "song.mp3", "MUSIC"},
      {"a root file last falls back to the one before",
       "/d",
       {{"/d/Old", "song.mp3"}, {"/d", "song.mp3"}},
       "song.mp3",
       "OLD"},
      {"deep folder shows its last component", "/", {{"/a/b/c/d/e/f/g/h/i/j/k/l/Deep", "x.mp3"}}, "x.mp3", "DEEP"},
      {"name holding the separator", "/", {{"/m/Pop", "a----b.mp3"}}, "a----b.mp3", "POP"},
      {"upper case beyond ASCII", "/", {{"/m/Straße", "x.mp3"}}, "x.mp3", "STRASSE"},
      {"undecodable bytes survive", "/", {{"/m/caf\xc3", "x.mp3"}}, "x.mp3", "CAF\xc3"},
  };
  for (const Case& c : cases) {
    CatalogueLists lists;
    SearchBoxState box;
    addFiles(lists, box, c.root, c.files);
    EXPECT_EQ(trackedFolderLabel(lists, c.typed), c.label) << c.what;
  }
}

// A folder scan empties List1 but leaves the lists used here, so names from the earlier file scan
// are still found and names from the folder scan are not.
TEST(TrackingTest, AfterAddFoldersTheLastFileCatalogueStillAnswers) {
  CatalogueLists lists;
  SearchBoxState box;
  addFiles(lists, box, "/home/ann", {{"/home/ann/Music/Rock", "song.mp3"}});
  addFolders(lists, box, "/media/ann/USB STICK", {{"/media/ann/USB STICK/Jazz", "other.mp3"}});
  ASSERT_TRUE(lists.List1.empty());
  EXPECT_EQ(trackedFolderLabel(lists, "song.mp3"), "ROCK");
  EXPECT_EQ(trackedFolderLabel(lists, "other.mp3"), keep());
}

TEST(TrackingTest, UnreachableFolderRowKeepsTheLabel) {
  CatalogueLists lists;
  SearchBoxState box;
  addFiles(lists, box, "/d", {{"/d/Old", "song.mp3"}, {"/d/Music", "song.mp3"}});
  lists.List8.remove(1);  // the second file's arrival number now points past List8
  EXPECT_EQ(trackedFolderLabel(lists, "song.mp3"), "OLD");
  lists.List8.clear();
  EXPECT_EQ(trackedFolderLabel(lists, "song.mp3"), keep());
}

// Tracking as one loop over every catalogue row: each equal row that reaches a showable folder
// overwrites the label.
std::optional<std::string> trackByFullLoop(const CatalogueLists& l, const std::string& typed) {
  std::optional<std::string> label;
  for (int j = 0; j < l.List3.count(); ++j) {
    // The columns may differ in length, so each index is checked against a column's count before
    // that column is read.
    if (j >= l.List7.count() || l.List7.at(j) != typed || j >= l.List6.count()) continue;
    const auto entry = readTagged(l.List6.at(j), kFileTag);
    const auto arrival = entry ? arrivalValue(entry->arrival) : std::nullopt;
    // Arrival numbers count from 1, so a number equal to the count is still valid and reads row
    // count - 1.
    if (!arrival || *arrival > l.List8.count()) continue;
    const std::string_view folder = l.List8.at(*arrival - 1);
    // Trailing separators are removed on both sides so that "/d/" and "/d" count as the same root.
    if (folder.empty() || withoutTrailingSeparator(folder) == withoutTrailingSeparator(l.fileScanRoot)) continue;
    // There is no break here: a later equal row must be able to replace the label.
    label = upperCase(lastComponent(folder));
  }
  return label;
}

TEST(TrackingTest, BinarySearchAgreesWithTheFullLoopOnGeneratedCatalogues) {
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::ScanGenerator generator(seed);
    const testing::GeneratedScan scan = generator.scan(30, 4);
    CatalogueLists lists;
    SearchBoxState box;
    // Set by hand because the lists are filled directly here and not through addFiles; the
    // comparison with the root needs it.
    lists.fileScanRoot = scan.root;
    testing::fillScanLists(scan, lists);
    buildFileCatalogue(lists, box.rows);
    // Some catalogues lose folder rows, so some equal rows fail and an earlier one must answer.
    if (generator.chance(0.3)) {
      // Rows go from the end, so the highest arrival numbers lose their folder first; the cut may
      // take none of the rows or all of them.
      for (int cut = generator.number(0, lists.List8.count()); cut > 0; --cut)
        lists.List8.remove(lists.List8.count() - 1);
    }
    // Names from the catalogue should mostly hit, while random names, upper-case forms and the
    // empty text test misses and places between rows.
    auto probes = std::vector<std::string>(lists.List3.rows());
    for (int i = 0; i < 20; ++i) probes.push_back(generator.fileName());
    for (const std::string_view name : lists.List3.rows()) probes.push_back(upperCase(name));
    probes.push_back("");
    for (const std::string& typed : probes) {
      ASSERT_EQ(trackedFolderLabel(lists, typed), trackByFullLoop(lists, typed)) << typed;
    }
  }
}

// Goes to the row limit and looks up both ends of the sorted names, where a binary search is
// easily off by one.
TEST(TrackingTest, FullCatalogueFindsFirstAndLastRows) {
  CatalogueLists lists;
  SearchBoxState box;
  std::vector<testing::FolderAndName> files;
  for (int k = 0; k < StringList::kMaxRows; ++k) {
    // The two remainders spread equal names over different folders: k = 0 and k = 5000 both give
    // t0.mp3, but in f0 and f53, so choosing the wrong one of the equal rows changes the label.
    files.emplace_back("/m/f" + std::to_string(k % 97), "t" + std::to_string(k % 5000) + ".mp3");
  }
  addFiles(lists, box, "/m", files);
  ASSERT_EQ(lists.List7.count(), StringList::kMaxRows);
  for (const std::string& typed : {std::string(lists.List7.at(0)),
                                   std::string(lists.List7.at(StringList::kMaxRows - 1)), std::string("t4999.mp3")}) {
    EXPECT_EQ(trackedFolderLabel(lists, typed), trackByFullLoop(lists, typed)) << typed;
  }
}

}  // namespace
}  // namespace ravnel
