/*
 * Runs the add command on small catalogues and checks which rows reach the three playlist columns.
 * The fixture functions build the lists and the search box as a scan would; add() then puts the
 * typed text in the box and calls addToPlaylist, whose mode picks the file or the folder branch.
 * The file branch takes its path from the catalogue, while the folder branch asks a
 * FakeFolderLister for the files there now. Outcome, columns, current row and box text are
 * compared after the call.
 */
#include "playlist/add_routine.h"

#include "playlist/catalogue_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ravnel {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// AddOutcome and not in the unnamed one below.
void PrintTo(const AddOutcome& o, std::ostream* os) {
  *os << "status " << static_cast<int>(o.status) << ", rows " << o.rowsAdded;
}

namespace {

using testing::addFiles;
using testing::addFolders;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Folders as the disk holds them now; a folder missing from the map cannot be listed.
class FakeFolderLister : public FolderLister {
 public:
  // Tests change this after the catalogue is built, to act as a disk that changed since the scan.
  std::map<std::string, FolderFiles> folders;
  // Folders in the order they were asked for, so a test can show that no other folder was listed.
  std::vector<std::string> asked;

  std::optional<FolderFiles> mp3Files(const std::string& folder) override {
    asked.push_back(folder);
    const auto it = folders.find(folder);
    if (it == folders.end()) return std::nullopt;
    return it->second;
  }
};

class AddRoutineTest : public ::testing::Test {
 protected:
  // The text must be in the box before the call, since addToPlaylist reads the name from there.
  AddOutcome add(std::string_view mode, const std::string& typed) {
    box.text = typed;
    return addToPlaylist(mode, lists, box, lister, playlist);
  }

  CatalogueLists lists;
  SearchBoxState box;
  FakeFolderLister lister;
  PlaylistColumns playlist;
};

const AddOutcome kOneAdded{AddStatus::Added, 1};
const AddOutcome kNothing{AddStatus::Nothing, 0};
// Means a file catalogue was there but no row has the typed name; an empty or stale catalogue
// gives kNothing instead.
const AddOutcome kNotInList{AddStatus::NotInList, 0};

TEST_F(AddRoutineTest, FileBranchAddsTheFirstRowNamedIgnoringCase) {
  // /d/Old is walked first, so its song.mp3 is the first of the two equal rows.
  addFiles(lists, box, "/d", {{"/d/Old", "song.mp3"}, {"/d/Music", "Song.MP3"}, {"/d/Music", "zz.mp3"}});
  EXPECT_EQ(add("file", "SONG.MP3"), kOneAdded);
  EXPECT_THAT(playlist.List9.rows(), ElementsAre("song.mp3"));
  EXPECT_THAT(playlist.Path1.rows(), ElementsAre("/d/Old/song.mp3"));
  EXPECT_THAT(playlist.Dirpath.rows(), ElementsAre("/d/Old"));
  EXPECT_EQ(box.rows.currentRow(), 0);
  EXPECT_EQ(box.text, "song.mp3") << "the edit field shows the chosen row";

  // The same name again adds the same file again: the first row always wins.
  EXPECT_EQ(add("file", "song.mp3"), kOneAdded);
  EXPECT_THAT(playlist.Path1.rows(), ElementsAre("/d/Old/song.mp3", "/d/Old/song.mp3"));

  EXPECT_EQ(add("", "zz.mp3"), kOneAdded) << "before the mode is set the file branch runs";
  EXPECT_EQ(playlist.Path1.at(2), "/d/Music/zz.mp3") << "the path keeps the lister's case";
  // The box keeps both equal rows, song.mp3 at 0 and 1, so zz.mp3 is row 2.
  EXPECT_EQ(box.rows.currentRow(), 2);
}

TEST_F(AddRoutineTest, FileBranchReportsANameNotInTheCatalogue) {
  addFiles(lists, box, "/d", {{"/d/Old", "song.mp3"}});
  // A current row is set to show that the file branch does not fall back on it: "song" is only the
  // start of the name and adds nothing, where the folder branch would use the selected row.
  box.rows.setCurrentRow(0);
  EXPECT_EQ(add("file", "song"), kNotInList);
  EXPECT_EQ(playlist.count(), 0);
  EXPECT_EQ(box.rows.currentRow(), 0);
  EXPECT_EQ(box.text, "song");
}

// Covers both a catalogue that was never built and one built from a scan that found no files.
TEST_F(AddRoutineTest, FileBranchOnAnEmptyCatalogueDoesNothingSilently) {
  EXPECT_EQ(add("", "song.mp3"), kNothing);
  addFiles(lists, box, "/d", {});
  EXPECT_EQ(add("file", "song.mp3"), kNothing);
  EXPECT_EQ(playlist.count(), 0);
}

TEST_F(AddRoutineTest, FileInTheVolumeRoot) {
  struct Case {
    std::string root, path, folder;
  };
  for (const Case& c : {Case{"/", "/Hit.mp3", "/"}, Case{"/home/ann", "/home/ann/Hit.mp3", "/home/ann"}}) {
    PlaylistColumns columns;
    // The second pass reuses the lists and the box, so this scan must replace the rows of the
    // first; otherwise hit.mp3 would still lead to /Hit.mp3.
    addFiles(lists, box, c.root, {{c.root, "Hit.mp3"}});
    box.text = "hit.mp3";
    EXPECT_EQ(addFile(lists, box, columns), kOneAdded);
    EXPECT_THAT(columns.Path1.rows(), ElementsAre(c.path));
    EXPECT_THAT(columns.Dirpath.rows(), ElementsAre(c.folder));
  }
}

TEST_F(AddRoutineTest, FileBranchOnAStaleFileCatalogueAddsNoRowWithoutAPath) {
  // "Add Folders" empties List1 but leaves the old file catalogue; a file branch that still ran
  // on it must not add a row without its path.
  addFiles(lists, box, "/d", {{"/d/Old", "song.mp3"}});
  addFolders(lists, box, "/d", {{"/d/Old", "song.mp3"}});
  EXPECT_EQ(add("file", "song.mp3"), kNothing);
  EXPECT_EQ(playlist.count(), 0);
}

class AddFolderTest : public AddRoutineTest {
 protected:
  // Two folders share the name best, so a name alone is ambiguous. p3 new.mp3 is known to the
  // lister but not to the scan, which lets a test tell a fresh listing from the catalogue's own
  // files.
  void SetUp() override {
    addFolders(lists, box, "/d",
               {{"/d/rock/best", "r1.mp3"},
                {"/d/pop/best", "p1.mp3"},
                {"/d/pop/best", "p2.mp3"},
                {"/d/Rock Classics", "c.mp3"},
                {"/d", "root.mp3"}});
    lister.folders["/d/rock/best"] = {"/d/rock/best", {"r1.mp3"}};
    lister.folders["/d/pop/best"] = {"/d/pop/best", {"p1.mp3", "p2.mp3", "p3 new.mp3"}};
    lister.folders["/d/Rock Classics"] = {"/d/Rock Classics", {"c.mp3"}};
    lister.folders["/d"] = {"/d", {"root.mp3"}};
  }
};

// Names are shown in lower case and sorted, equal names keep a row each, and the scan root /d
// appears under its own name.
TEST_F(AddFolderTest, SearchBoxHoldsTheFolderNames) {
  EXPECT_THAT(box.rows.rows(), ElementsAre("best", "best", "d", "rock classics"));
}

TEST_F(AddFolderTest, TypedNameAddsEveryFileTheFolderHoldsNow) {
  // The first "best" row is the folder that arrived first: /d/rock/best.
  EXPECT_EQ(add("dir", "BEST"), (AddOutcome{AddStatus::Added, 1}));
  EXPECT_EQ(box.rows.currentRow(), 0);
  EXPECT_EQ(box.text, "best");
  EXPECT_THAT(lister.asked, ElementsAre("/d/rock/best"));

  EXPECT_EQ(add("dir", "rock classics"), (AddOutcome{AddStatus::Added, 1}));
  EXPECT_THAT(playlist.List9.rows(), ElementsAre("r1.mp3", "c.mp3"));
  EXPECT_THAT(playlist.Path1.rows(), ElementsAre("/d/rock/best/r1.mp3", "/d/Rock Classics/c.mp3"));
  EXPECT_THAT(playlist.Dirpath.rows(), ElementsAre("/d/rock/best", "/d/Rock Classics"));
}

// "bes" is only part of a name and matches no row whole, so the selected row decides, and the
// typed text is left as it was.
TEST_F(AddFolderTest, UnmatchedTextUsesTheCurrentRow) {
  box.rows.setCurrentRow(1);  // the second "best": /d/pop/best, listed afresh with a new file
  EXPECT_EQ(add("dir", "bes"), (AddOutcome{AddStatus::Added, 3}));
  EXPECT_THAT(playlist.List9.rows(), ElementsAre("p1.mp3", "p2.mp3", "p3 new.mp3"));
  EXPECT_THAT(playlist.Path1.rows(), ElementsAre("/d/pop/best/p1.mp3", "/d/pop/best/p2.mp3", "/d/pop/best/p3 new.mp3"));
  EXPECT_THAT(playlist.Dirpath.rows(), ElementsAre("/d/pop/best", "/d/pop/best", "/d/pop/best"));
  EXPECT_EQ(box.text, "bes");
}

TEST_F(AddFolderTest, UnmatchedTextWithoutCurrentRowAddsNothing) {
  EXPECT_EQ(add("dir", "jazz"), kNothing);
  // With neither a match nor a selected row there is no folder to ask about, so the lister is not
  // called.
  EXPECT_THAT(lister.asked, IsEmpty());
  EXPECT_EQ(playlist.count(), 0);
}

// The lister answers with an empty list for the first folder and with no value for the second;
// both end as kNothing.
TEST_F(AddFolderTest, FolderEmptiedOrRemovedSinceTheScanAddsNothing) {
  lister.folders["/d/rock/best"].names.clear();
  EXPECT_EQ(add("dir", "best"), kNothing);
  lister.folders.erase("/d/Rock Classics");
  EXPECT_EQ(add("dir", "rock classics"), kNothing);
  EXPECT_EQ(playlist.count(), 0);
}

// Files of a volume root join with one separator, whether the lister spells the root with its
// separator ("/d/") or the root is the file system's own ("/").
TEST(AddFolderRootTest, FilesOfTheVolumeRootJoinWithoutADoubledSeparator) {
  struct Case {
    // listedAs is the folder path the lister hands back, which may end in a separator. The file
    // path must not double it, and the Dirpath row must come out without it: "/d/" gives
    // /d/root.mp3 and /d.
    std::string root, listedAs, typed, path;
  };
  for (const Case& c : {Case{"/d", "/d/", "d", "/d/root.mp3"}, Case{"/", "/", "/", "/root.mp3"}}) {
    CatalogueLists lists;
    SearchBoxState box;
    FakeFolderLister lister;
    PlaylistColumns playlist;
    addFolders(lists, box, c.root, {{c.root, "root.mp3"}});
    lister.folders[c.root] = {c.listedAs, {"root.mp3"}};
    box.text = c.typed;
    EXPECT_EQ(addFolder(lists, box, lister, playlist), kOneAdded) << c.root;
    EXPECT_THAT(playlist.Path1.rows(), ElementsAre(c.path)) << c.root;
    EXPECT_THAT(playlist.Dirpath.rows(), ElementsAre(c.root)) << c.root;
  }
}

// Two places are free at the start. The first "best" folder has one file and takes one of them, so
// the three files of the second have a single place left.
TEST_F(AddFolderTest, AFullPlaylistTakesNoMoreRows) {
  while (playlist.count() < StringList::kMaxRows - 2) playlist.append("x.mp3", "/x/x.mp3", "/x");
  EXPECT_EQ(add("dir", "best"), kOneAdded);
  box.rows.setCurrentRow(1);
  // "pop" matches no row, so current row 1, /d/pop/best, is used: one file goes in and the third
  // field counts the two left out.
  EXPECT_EQ(add("dir", "pop"), (AddOutcome{AddStatus::Added, 1, 2})) << "room for one of three files";
  EXPECT_TRUE(playlist.full());
  EXPECT_EQ(playlist.Path1.count(), StringList::kMaxRows);
  EXPECT_EQ(playlist.Dirpath.count(), StringList::kMaxRows);
  EXPECT_EQ(add("dir", "best"), (AddOutcome{AddStatus::Nothing, 0, 1})) << "the one file left out is counted";
}

}  // namespace
}  // namespace ravnel
