/*
 * Runs the real Form1 against real folders in a temporary tree, while drives, message boxes and
 * playback are replaced by objects a test can set up or read. SetUp makes the folders and the
 * drive list; a test then adds files, calls open() and looks up widgets by name. The form works on
 * the fixture's own objects, so a test can change the drives while the window is open. scanWith
 * and waitForListings run the event loop until background work ends, and both need open() to have
 * been called first.
 */
#pragma once
// Builds Form1 on temporary folders acting as drives, with message boxes that are recorded.
#include "app/form1.h"
#include "fakes/fake_player.h"
#include "platform/qt/message_boxes.h"
#include "platform/disk/disk_directory_reader.h"
#include "platform/disk/disk_folder_lister.h"
#include "support/temp_tree.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace ravnel::testing {

namespace fs = std::filesystem;

// show() returns at once, so a message cannot block a test the way a modal box would.
class RecordedMessages : public MessageBoxes {
 public:
  void show(QWidget*, const QString& text) override { texts.push_back(text.toStdString()); }
  std::vector<std::string> texts;
};

class TempDrives : public DriveSource {
 public:
  std::vector<Drive> list;
  std::set<std::string> unreachable;
  std::vector<Drive> drives() override { return list; }
  // Both conditions count: a root in the set is refused even if its folder exists, and a folder
  // that does not exist is refused without being in the set.
  bool reachable(const std::string& root) override { return !unreachable.count(root) && fs::is_directory(root); }
  void setChangeListener(const std::function<void()>& listener) override { changed = listener; }
  std::function<void()> changed;  // what a mount or unmount calls
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree = std::make_unique<TempTree>("form");
    base = tree->root();
    drive = base + "/drive";
    fs::create_directories(drive);
    fs::create_directories(base + "/other");
    // No folder is made for the third drive, which gives tests a listed drive that cannot be
    // opened.
    drives.list = {Drive{"Home", drive}, Drive{"Other", base + "/other"}, Drive{"Gone", base + "/missing"}};
  }
  void TearDown() override {
    // The form goes first, while the folders and the objects it was given still exist.
    form.reset();
    tree.reset();
  }

  Form1& open() {
    form = std::make_unique<Form1>(Form1::Collaborators{drives, readerFactory, lister, messages, player});
    form->show();
    return *form;
  }

  // The path is taken from the first drive's folder and missing parent folders are made. An
  // absolute path would replace that folder instead of being added to it.
  void file(const std::string& relative) {
    const fs::path path = fs::path(drive) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "not really audio";
  }

  template <typename W = QWidget>
  W* control(const char* name) {
    W* widget = form->findChild<W*>(QString::fromLatin1(name));
    // A function that returns a value cannot use ASSERT, so after the recorded failure the caller
    // still gets null.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Clicks a button and waits for the walk it starts to end.
  void scanWith(const char* buttonName) {
    QTest::mouseClick(control(buttonName), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->scanning(); }, 10000));
  }

  // Waits for the folders "Add to Playlist" lists off the window's thread to arrive.
  void waitForListings() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->listingsPending() == 0; }, 10000));
  }

  std::unique_ptr<TempTree> tree;
  std::string base, drive;
  TempDrives drives;
  RecordedMessages messages;
  DiskFolderLister lister;
  FakePlayer player;
  Form1::ReaderFactory readerFactory = [](const std::string& root) {
    return std::make_unique<DiskDirectoryReader>(root);
  };
  // Declared last, so it is destroyed before the members above even if TearDown has not reset it.
  std::unique_ptr<Form1> form;
};

}  // namespace ravnel::testing
