// Building the playlist from the search box: typing, Enter, double-click, "Add to Playlist",
// the folder label, and Delete.
#include "form_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace ravnel::testing {
namespace {

using Rows = std::vector<std::string>;

class PlaylistTest : public FormTest {
 protected:
  QLineEdit* edit() { return control<QLineEdit>("Combo1Edit"); }
  QListView* searchList() { return control<QListView>("Combo1List"); }
  QListView* playlist() { return control<QListView>("List9"); }
  QString folderLabel() { return control<QLabel>("Label6")->text(); }

  // Empties the box and types with real key events, so the window sees every text on the way:
  // "BETA" arrives as "B", "BE", "BET" and "BETA". A test that expects something to stay unchanged
  // has to hold for these shorter texts too.
  void type(const QString& text) {
    edit()->setFocus();
    edit()->selectAll();
    QTest::keyClick(edit(), Qt::Key_Backspace);
    QTest::keyClicks(edit(), text);
  }
  void enter(QWidget* target) { QTest::keyClick(target, Qt::Key_Return); }
  // Clicks once before the double-click, as a pointer does, so the row is already current when the
  // double-click comes. The clicks go to the viewport because the row rectangles are in its
  // coordinates.
  void doubleClickRow(QListView* view, int row) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
  }
  void selectPlaylistRow(int row) { playlist()->setCurrentIndex(playlist()->model()->index(row, 0)); }
};

TEST_F(PlaylistTest, TypedNameAndEnterAddsTheFirstMatchingFile) {
  file("Music/Song.MP3");
  file("Old/song.mp3");
  Form1& window = open();
  scanWith("Command4");
  // One row for each file, even with equal names, and the names are shown in lower case: Song.MP3
  // is listed as song.mp3.
  ASSERT_EQ(window.Combo1State().rows.rows(), (Rows{"song.mp3", "song.mp3"}));

  // Typed in capitals to show that Enter finds a row without regard to case.
  type("SONG.MP3");
  enter(edit());
  // Old is walked before Music, so its file arrived first and is the one added.
  EXPECT_EQ(window.playlist().List9.rows(), (Rows{"song.mp3"}));
  // List9, Path1 and Dirpath run in parallel: the same row in each gives the name, full path and
  // folder of one file. Tests compare all three because a row missing from one would shift the
  // others against it.
  EXPECT_EQ(window.playlist().Path1.rows(), (Rows{drive + "/Old/song.mp3"}));
  EXPECT_EQ(window.playlist().Dirpath.rows(), (Rows{drive + "/Old"}));
  EXPECT_EQ(edit()->text(), "song.mp3");  // the matching row became current
  EXPECT_EQ(window.Combo1State().rows.currentRow(), 0);

  QTest::mouseClick(control("Command2"), Qt::LeftButton);  // the same file again: a second row
  EXPECT_EQ(window.playlist().Path1.rows(), (Rows{drive + "/Old/song.mp3", drive + "/Old/song.mp3"}));
  EXPECT_EQ(playlist()->model()->rowCount(), 2);
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PlaylistTest, UnknownNameIsReportedAndFocusReturns) {
  file("a.mp3");
  Form1& window = open();
  scanWith("Command4");
  type("nothing like it");
  enter(edit());
  EXPECT_EQ(messages.texts, (Rows{"This filename is not shown in the list"}));
  EXPECT_TRUE(window.playlist().List9.empty());
  // Focus is back in the box after the message, so the user can correct the name at once.
  EXPECT_TRUE(edit()->hasFocus());
}

TEST_F(PlaylistTest, EnterBeforeAnyScanDoesNothing) {
  Form1& window = open();
  // With no catalogue there is nothing to look up, so no message comes either, unlike an unknown
  // name after a scan.
  type("song.mp3");
  enter(edit());
  QTest::mouseDClick(searchList()->viewport(), Qt::LeftButton);
  EXPECT_TRUE(window.playlist().List9.empty());
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PlaylistTest, DoubleClickOnARowAddsIt) {
  file("b.mp3");
  // The name itself contains four dashes. It must come through whole, both in the stored path and
  // in the box, and not be split at them.
  file("a----b.mp3");
  Form1& window = open();
  scanWith("Command4");
  ASSERT_EQ(window.Combo1State().rows.rows(), (Rows{"a----b.mp3", "b.mp3"}));
  doubleClickRow(searchList(), 0);
  EXPECT_EQ(window.playlist().Path1.rows(), (Rows{drive + "/a----b.mp3"}));
  EXPECT_EQ(edit()->text(), "a----b.mp3");
}

TEST_F(PlaylistTest, ListFollowsTheTypedText) {
  file("alpha.mp3");
  file("beta one.mp3");
  file("beta two.mp3");
  Form1& window = open();
  scanWith("Command4");
  type("BETA");
  // The rows are alpha, beta one and beta two, so the first that begins with the typed text is row
  // 1. Down then moves to row 2 and puts its name in the box.
  EXPECT_EQ(window.Combo1State().rows.currentRow(), 1);
  EXPECT_EQ(searchList()->currentIndex().row(), 1);
  QTest::keyClick(edit(), Qt::Key_Down);
  EXPECT_EQ(edit()->text(), "beta two.mp3");
  type("zzz");
  // A text without a match clears the current row; keeping the old one would leave a row current
  // that the text no longer names.
  EXPECT_EQ(window.Combo1State().rows.currentRow(), StringList::kNoRow);
}

TEST_F(PlaylistTest, FolderLabelFollowsExactlyTypedNames) {
  file("pop/one.mp3");
  file("rock/one.mp3");
  file("jazz/solo.mp3");
  file("root.mp3");
  open();
  scanWith("Command4");
  struct Step {
    const char* typed;
    const char* label;
  };
  // Each step that must keep the label follows a label that a wrong match would change.
  const Step steps[] = {
      {"solo.mp3", "JAZZ"}, {"One.mp3", "JAZZ"},  // case counts: no match (matching without case would show POP)
      {"one.mp3", "POP"},                         // rock is walked before pop, so pop's file is the last of the two
      {"solo.mp", "POP"},                         // a name's start is no match (a prefix match would show JAZZ)
      {"root.mp3", "POP"},                        // a file directly on the drive has no folder to show
  };
  // The window is not reset between steps, so the order of the table matters: each label is what
  // the steps so far have left. The shorter texts passed while typing are not whole names, so they
  // do not disturb it.
  for (const auto& step : steps) {
    type(step.typed);
    EXPECT_EQ(folderLabel(), step.label) << step.typed;
  }
}

TEST_F(PlaylistTest, FolderModeAddsTheFolderAsItIsNow) {
  file("rock/b.mp3");
  file("rock/a.mp3");
  file("rock classics/c.mp3");
  file("gone/x.mp3");
  Form1& window = open();
  scanWith("Command5");
  ASSERT_EQ(window.Combo1State().rows.rows(), (Rows{"gone", "rock", "rock classics"}));
  file("rock/new.mp3");  // added after the scan: the folder is listed afresh
  // The folder is gone from the disk but still has its row in the catalogue, so it can still be
  // chosen below.
  fs::remove_all(fs::path(drive) / "gone");

  // "Rock" also begins "rock classics", but only the files of the rock folder may be added.
  type("Rock");
  enter(edit());
  // The listing may still be running when the key click returns, so the rows are compared only
  // after this wait.
  waitForListings();
  EXPECT_EQ(window.playlist().List9.rows(), (Rows{"a.mp3", "b.mp3", "new.mp3"}));
  EXPECT_EQ(window.playlist().Path1.rows(),
            (Rows{drive + "/rock/a.mp3", drive + "/rock/b.mp3", drive + "/rock/new.mp3"}));
  EXPECT_EQ(window.playlist().Dirpath.rows(), (Rows{drive + "/rock", drive + "/rock", drive + "/rock"}));

  type("rock classics");
  enter(edit());
  waitForListings();
  EXPECT_EQ(window.playlist().List9.rows().back(), "c.mp3");

  type("gone");
  enter(edit());
  waitForListings();
  // Three files from rock and one from rock classics make 4; the vanished folder adds nothing and
  // raises no message.
  EXPECT_EQ(window.playlist().List9.count(), 4);
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PlaylistTest, FilesLeftOutOfAFullPlaylistAreCountedInTheStatusLine) {
  file("rock/a.mp3");
  file("rock/b.mp3");
  Form1& window = open();
  scanWith("Command5");
  while (window.playlist().count() < StringList::kMaxRows - 1) window.playlist().append("x.mp3", "/x/x.mp3", "/x");
  const auto status = [&] { return control<QLabel>("status")->toolTip().toStdString(); };

  // One row is free, so of three files the first is added and two are counted as left out. The
  // return value is the number added.
  EXPECT_EQ(window.addFiles({drive + "/rock/a.mp3", drive + "/rock/b.mp3", drive + "/rock/a.mp3"}, {}), 1);
  EXPECT_EQ(status(), "2 files were not added: the playlist is full");
  // The last argument is a count of files left out before the call. It is added to the one refused
  // here: 4 + 1 = 5.
  EXPECT_EQ(window.addFiles({drive + "/rock/a.mp3"}, {}, 4), 0);
  EXPECT_EQ(status(), "5 files were not added: the playlist is full");

  type("rock");
  enter(edit());
  waitForListings();
  EXPECT_EQ(window.playlist().count(), StringList::kMaxRows);
  // Both files of the folder are refused, and the count starts anew with this addition: 2, not 5 +
  // 2.
  EXPECT_EQ(status(), "2 files were not added: the playlist is full");
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PlaylistTest, DeleteRemovesTheSelectedRowFromEveryColumn) {
  file("a.mp3");
  file("b.mp3");
  file("c.mp3");
  Form1& window = open();
  scanWith("Command4");
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
    type(name);
    enter(edit());
  }
  window.PlayingIndex = 2;

  playlist()->setFocus();
  // Adding files leaves no playlist row selected, so Delete has nothing to act on and must leave
  // all three rows in place.
  QTest::keyClick(playlist(), Qt::Key_Delete);  // nothing selected yet
  EXPECT_EQ(messages.texts, (Rows{"You should select an item"}));
  EXPECT_EQ(window.playlist().List9.count(), 3);

  selectPlaylistRow(0);
  QTest::keyClick(playlist(), Qt::Key_Delete);
  EXPECT_EQ(window.playlist().List9.rows(), (Rows{"b.mp3", "c.mp3"}));
  EXPECT_EQ(window.playlist().Path1.rows(), (Rows{drive + "/b.mp3", drive + "/c.mp3"}));
  EXPECT_EQ(window.playlist().Dirpath.rows(), (Rows{drive, drive}));
  // No row is current after a removal, so pressing Delete again does not take the next file by
  // accident.
  EXPECT_EQ(window.playlist().List9.currentRow(), StringList::kNoRow);
  EXPECT_FALSE(playlist()->currentIndex().isValid());
  // c.mp3 has moved from row 2 to row 1, yet the index is not shifted along with it.
  EXPECT_EQ(window.PlayingIndex, 2);  // playback keeps its stored row
}

}  // namespace
}  // namespace ravnel::testing
