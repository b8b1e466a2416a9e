// The drive box follows volumes as they are mounted and unmounted, and a walk whose drive goes
// away ends as on a drive that cannot be read.
#include "form_fixture.h"
#include "platform/qt/drive_box.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>

#include <thread>

namespace ravnel::testing {
namespace {

using Rows = std::vector<std::string>;

class DriveBoxTest : public FormTest {
 protected:
  // Reads the rows from the combo box and not from the drive list, so a test compares the order
  // and the "Name (root)" text that the user sees.
  Rows shown() {
    Rows rows;
    auto* box = control<QComboBox>("Drive1");
    for (int i = 0; i < box->count(); ++i) rows.push_back(box->itemText(i).toStdString());
    return rows;
  }
  std::string current() { return control<QComboBox>("Drive1")->currentText().toStdString(); }
  // The list is replaced before the callback runs, so a window that asks for the drives inside it
  // gets the new ones. The assertion leaves only this helper when it fails; the calling test goes
  // on.
  void mountsChanged(std::vector<Drive> now) {
    drives.list = std::move(now);
    ASSERT_TRUE(drives.changed) << "the window listens for mounts";
    drives.changed();
  }
};

TEST_F(DriveBoxTest, FollowsMountsAndKeepsTheChoiceWhileItIsThere) {
  const std::string usb = base + "/other";
  drives.list = {Drive{"Home", drive}};
  Form1& window = open();
  EXPECT_EQ(shown(), (Rows{"Home (" + drive + ")"}));

  mountsChanged({Drive{"Home", drive}, Drive{"STICK", usb}});
  EXPECT_EQ(shown(), (Rows{"Home (" + drive + ")", "STICK (" + usb + ")"}));
  EXPECT_EQ(current(), "Home (" + drive + ")");
  window.Drive1_Change(1);
  EXPECT_EQ(window.currentDriveRoot(), usb);

  // Another volume comes before it: the stick stays chosen.
  mountsChanged({Drive{"Home", drive}, Drive{"nas", base + "/nas", true}, Drive{"STICK", usb}});
  // The stick has moved from row 1 to row 2, so a choice remembered by row number would now name
  // the nas.
  EXPECT_EQ(current(), "STICK (" + usb + ")");
  EXPECT_EQ(window.currentDriveRoot(), usb);

  // The stick is pulled out: the box goes back to the first drive that can be read.
  mountsChanged({Drive{"Home", drive}, Drive{"nas", base + "/nas", true}});
  EXPECT_EQ(shown(), (Rows{"Home (" + drive + ")", "nas (" + base + "/nas)"}));
  EXPECT_EQ(current(), "Home (" + drive + ")");
  EXPECT_EQ(window.currentDriveRoot(), drive);
  EXPECT_TRUE(messages.texts.empty());
}

// The box is far narrower than a home folder's path. Whatever the font's size (as a dense screen
// would scale it), the volume name and the path's end show, and the whole text is there for the
// mouse and for assistive tools.
TEST_F(DriveBoxTest, ALongEntryShowsItsNameAndItsPathsEndAndKeepsItsWholeText) {
  const std::string deep = drive + "/a folder with a long name/and one below it/Mu";
  fs::create_directories(deep);
  drives.list = {Drive{"Home", deep}, Drive{"STICK", base + "/other"}};
  open();
  auto* box = control<DriveBox>("Drive1");
  const std::string whole = "Home (" + deep + ")";
  for (const int points : {7, 9, 11}) {
    QFont font = box->font();
    font.setPointSize(points);
    box->setFont(font);
    const QString shown = box->shownText();
    SCOPED_TRACE(points);
    SCOPED_TRACE(shown.toStdString());
    EXPECT_TRUE(shown.startsWith("Home (\u2026"));
    EXPECT_TRUE(shown.endsWith("/Mu)"));
    EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), box->textRoom());
  }
  EXPECT_EQ(box->size(), QSize(121, 23)) << "the box keeps its size";
  EXPECT_EQ(box->currentText().toStdString(), whole);
  EXPECT_EQ(box->toolTip().toStdString(), whole);
  QAccessibleInterface* value = QAccessible::queryAccessibleInterface(box);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->text(QAccessible::Value).toStdString(), whole);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box->view());
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->childCount(), 2);
  EXPECT_EQ(list->child(0)->text(QAccessible::Name).toStdString(), whole);
  EXPECT_EQ(box->itemData(0, Qt::ToolTipRole).toString().toStdString(), whole);

  // The tooltip follows the entry shown.
  mountsChanged({Drive{"STICK", base + "/other"}});
  EXPECT_EQ(box->toolTip().toStdString(), "STICK (" + base + "/other)");
}

// Reads slowly, so a walk is still running when its drive goes away.
class SlowReader : public DirectoryReader {
 public:
  explicit SlowReader(std::string root) : disk_(std::move(root)) {}
  // Each directory costs at least 20 ms. Read one after another, the 600 folders and the root of
  // the next test would take about 12 seconds, far longer than its 2 second wait for the end.
  ReadResult read(const std::string& path) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return disk_.read(path);
  }

 private:
  DiskDirectoryReader disk_;
};

TEST_F(DriveBoxTest, WalkOfADriveThatGoesAwayEndsKeepingWhatItFound) {
  // One file in each folder, so the number of files found grows with the folders read.
  for (int i = 0; i < 600; ++i) file("d" + std::to_string(1000 + i) + "/t" + std::to_string(i) + ".mp3");
  readerFactory = [](const std::string& root) { return std::make_unique<SlowReader>(root); };
  drives.list = {Drive{"Home", base + "/other"}, Drive{"STICK", drive}};
  Form1& window = open();
  window.Drive1_Change(1);
  QTest::mouseClick(control("Command4"), Qt::LeftButton);
  // Both conditions are needed: "0 files found" contains " found" too, and unmounting at that
  // point would test a walk that had found nothing.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return control<QLabel>("ScanProgressText")->text().contains(" found") &&
               !control<QLabel>("ScanProgressText")->text().startsWith("0 ");
      },
      10000));
  mountsChanged({Drive{"Home", base + "/other"}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.scanning(); }, 2000)) << "the walk ends soon after its drive went";
  const int found = window.Combo1State().rows.count();
  EXPECT_GT(found, 0);
  // More than 0 shows that the finds were kept, fewer than 600 that the walk was cut short.
  EXPECT_LT(found, 600);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(current(), "Home (" + base + "/other)");
}

TEST_F(DriveBoxTest, WalkOfADriveGoneBeforeItFoundAnythingReportsAnEmptyDrive) {
  for (int i = 0; i < 50; ++i) file("d" + std::to_string(i) + "/t.mp3");
  readerFactory = [](const std::string& root) { return std::make_unique<SlowReader>(root); };
  drives.list = {Drive{"STICK", drive}, Drive{"Home", base + "/other"}};
  Form1& window = open();
  QTest::mouseClick(control("Command5"), Qt::LeftButton);
  // The unmount follows the click with no wait for a first result, unlike the test above.
  mountsChanged({Drive{"Home", base + "/other"}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.scanning(); }, 2000));
  // The one message is that of an empty drive; the vanished drive adds no read error of its own.
  EXPECT_EQ(messages.texts, (Rows{"There is no Mp3 Files in this Drive."}));
  EXPECT_TRUE(window.Combo1State().rows.empty());
}

}  // namespace
}  // namespace ravnel::testing
