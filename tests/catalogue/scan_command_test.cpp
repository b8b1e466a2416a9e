/*
 * Runs a scan command from its begin step to its end step, with hand-made rows in place of a real
 * walk, and checks which lists are emptied and which keep their rows. The begin step empties the
 * lists of its mode, notes the root and returns the options for the walk. The found rows are then
 * moved into the end step together with a callback that builds the catalogue from them. Afterwards
 * the found files are empty, while the rows the callback built must remain.
 */
#include "catalogue/catalogue_lists.h"
#include "catalogue/file_catalogue.h"
#include "catalogue/folder_catalogue.h"
#include "catalogue/scan_command.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace ravnel {
namespace {

using Rows = std::vector<std::string>;

// Every list holding one stale row.
void fillStale(CatalogueLists& lists, UnsortedStringList& box) {
  UnsortedStringList stale;
  stale.append("stale----1");
  // One row in each list is enough to tell a list that was emptied from one that was left alone.
  for (const NamedList& named : everyList(lists)) *named.list = stale;
  box = stale;
}

struct EmptyingCase {
  std::string mode;
  // Points at the flag of NamedList that says whether this mode empties a list, so one test body
  // serves both modes.
  bool NamedList::*emptied;
};

void PrintTo(const EmptyingCase& c, std::ostream* os) { *os << c.mode; }

class ScanCommandEmptying : public ::testing::TestWithParam<EmptyingCase> {};

TEST_P(ScanCommandEmptying, EmptiesItsOwnListsAndKeepsTheOthers) {
  CatalogueLists lists;
  UnsortedStringList box;
  fillStale(lists, box);
  beginScanCommand(lists, box, GetParam().mode, "/d");
  EXPECT_TRUE(box.empty());
  // The comparison works both ways: a list emptied without its flag fails just as one that kept
  // its stale row does.
  for (const NamedList& named : everyList(lists))
    EXPECT_EQ(named.list->empty(), named.*GetParam().emptied) << named.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, ScanCommandEmptying,
                         ::testing::Values(EmptyingCase{"file", &NamedList::emptiedByAddFiles},
                                           EmptyingCase{"dir", &NamedList::emptiedByAddFolders}),
                         [](const ::testing::TestParamInfo<EmptyingCase>& info) {
                           // Test names must be unique, so a third mode would need a name of its
                           // own here.
                           return info.param.mode == "file" ? std::string("AddFiles") : std::string("AddFolders");
                         });

// Row k of both arguments describes one file, so names must be at least as long as folders.
ScanLists walked(const Rows& folders, const Rows& names) {
  ScanLists found;
  for (std::size_t k = 0; k < folders.size(); ++k) found.addFound(folders[k] + "/", names[k]);
  return found;
}

TEST(ScanCommandTest, AddFilesKeepsItsCatalogueWhenTheFoundFilesAreEmptied) {
  CatalogueLists lists;
  UnsortedStringList box;
  const WalkOptions options = beginScanCommand(lists, box, "file", "/d");
  EXPECT_TRUE(options.collectFileNames);
  EXPECT_EQ(lists.fileScanRoot, "/d");
  {
    // The walk's lists are gone once the command has ended; the catalogue's rows must not be.
    ScanLists found = walked({"/d/Rock", "/d/Pop"}, {"B Side.mp3", "a.mp3"});
    endScanCommand(lists, "file", std::move(found), [&] { buildFileCatalogue(lists, box); });
  }
  EXPECT_TRUE(lists.lstFoundFiles.empty());
  EXPECT_EQ(lists.List1.rows(), (Rows{"/d/Rock/B Side.mp3", "/d/Pop/a.mp3"}));
  EXPECT_EQ(lists.List8.rows(), (Rows{"/d/Rock", "/d/Pop"}));
  EXPECT_EQ(lists.List12.rows(), (Rows{"B Side.mp3", "a.mp3"}));
  // The number is the row at which the file was found, counted from 1: "B Side.mp3" came first and
  // keeps 1 although it sorts second.
  EXPECT_EQ(lists.List6.rows(), (Rows{"a.mp3----2", "b side.mp3----1"}));
  EXPECT_EQ(box.rows(), (Rows{"a.mp3", "b side.mp3"}));
}

TEST(ScanCommandTest, AddFoldersLeavesTheFileNamesOfTheLastAddFiles) {
  CatalogueLists lists;
  UnsortedStringList box;
  beginScanCommand(lists, box, "file", "/d");
  endScanCommand(lists, "file", walked({"/d/Rock"}, {"song.mp3"}), [&] { buildFileCatalogue(lists, box); });

  const WalkOptions options = beginScanCommand(lists, box, "dir", "/e");
  EXPECT_FALSE(options.collectFileNames);
  EXPECT_EQ(lists.folderScanRoot, "/e");
  ScanLists found;
  // The option from the begin step is false here, so x.mp3 must not join the names in List12.
  found.addFound("/e/Jazz/", "x.mp3", options.collectFileNames);
  endScanCommand(lists, "dir", std::move(found), [&] { buildFolderCatalogue(lists, box); });
  EXPECT_EQ(lists.List12.rows(), (Rows{"song.mp3"}));
  EXPECT_EQ(lists.List3.rows(), (Rows{"song.mp3"})) << "tracking still sees the last file catalogue";
  EXPECT_EQ(lists.List80.rows(), (Rows{"/e/Jazz"}));
  EXPECT_EQ(box.rows(), (Rows{"jazz"}));
  EXPECT_TRUE(lists.lstFoundFiles.empty());
}

}  // namespace
}  // namespace ravnel
