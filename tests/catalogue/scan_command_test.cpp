#include "catalogue/catalogue_lists.h"
#include "catalogue/file_catalogue.h"
#include "catalogue/folder_catalogue.h"
#include "catalogue/scan_command.h"

#include "support/emptying_table.h"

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
  const testing::EmptyingRule* rule;
};

void PrintTo(const EmptyingCase& c, std::ostream* os) { *os << c.mode; }

class ScanCommandEmptying : public ::testing::TestWithParam<EmptyingCase> {};

TEST_P(ScanCommandEmptying, EmptiesItsOwnListsAndKeepsTheOthers) {
  const testing::EmptyingRule& rule = *GetParam().rule;
  CatalogueLists lists;
  UnsortedStringList box;
  fillStale(lists, box);
  beginScanCommand(lists, box, GetParam().mode, "/d");
  EXPECT_TRUE(box.empty());
  std::set<std::string> named;
  for (const NamedList& list : everyList(lists)) {
    named.insert(std::string(list.name));
    EXPECT_NE(rule.emptied.count(std::string(list.name)), rule.kept.count(std::string(list.name)))
        << list.name << " is in neither column of the table, or in both";
    EXPECT_EQ(list.list->empty(), rule.emptied.count(std::string(list.name)) == 1) << list.name;
  }
  std::set<std::string> tabled = rule.emptied;
  tabled.insert(rule.kept.begin(), rule.kept.end());
  EXPECT_EQ(named, tabled) << "every list the table names is one the command looks at";
}

INSTANTIATE_TEST_SUITE_P(Commands, ScanCommandEmptying,
                         ::testing::Values(EmptyingCase{"file", &testing::kAddFilesEmpties},
                                           EmptyingCase{"dir", &testing::kAddFoldersEmpties}),
                         [](const ::testing::TestParamInfo<EmptyingCase>& info) {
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
