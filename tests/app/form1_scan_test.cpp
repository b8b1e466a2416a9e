// "Add Files" and "Add Folders": the walk, the counters, the emptying rules and the finish step.
#include "form_fixture.h"
#include "support/emptying_table.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ravnel::testing {
namespace {

using Rows = std::vector<std::string>;

TEST_F(FormTest, AddFilesWalksTheDriveIntoTheScanLists) {
  file("b.mp3");
  file("a.mp3");
  file("x/c.mp3");
  file("x/notes.txt");
  Form1& window = open();
  scanWith("Command4");
  EXPECT_EQ(control<QLabel>("Label1")->text(), "Filename:");
  EXPECT_EQ(window.SearchMode, "file");
  EXPECT_TRUE(window.lists().lstFoundFiles.empty());  // emptied again by the finish step
  EXPECT_EQ(window.lists().List11.rows(), (Rows{drive + "/x/", drive + "/", drive + "/"}));
  EXPECT_EQ(window.lists().List12.rows(), (Rows{"c.mp3", "a.mp3", "b.mp3"}));
  EXPECT_EQ(window.lblCount, "0");
  EXPECT_EQ(window.Combo1State().rows.rows(), (Rows{"a.mp3", "b.mp3", "c.mp3"}));
  EXPECT_TRUE(control("Command2")->isEnabled());
  EXPECT_TRUE(control("Combo1Edit")->hasFocus());
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FormTest, DriveWithoutMp3FilesIsReported) {
  file("readme.txt");
  file(".hidden/secret.mp3");
  for (const char* command : {"Command4", "Command5"}) {
    Form1& window = open();
    scanWith(command);
    EXPECT_EQ(messages.texts, (Rows{"There is no Mp3 Files in this Drive."})) << command;
    EXPECT_TRUE(window.Combo1State().rows.empty());
    EXPECT_FALSE(control("Command2")->isEnabled());
    EXPECT_EQ(window.lblCount, "0");
    EXPECT_EQ(window.lblCount1, "0");
    messages.texts.clear();
  }
}

TEST_F(FormTest, AddFoldersRecordsItsModeAndCaption) {
  file("pop/best/one.mp3");
  file("rock/best/two.mp3");
  Form1& window = open();
  scanWith("Command5");
  EXPECT_EQ(control<QLabel>("Label1")->text(), "Folder:");
  EXPECT_EQ(window.SearchMode, "dir");
  EXPECT_EQ(window.lists().List11.rows(), (Rows{drive + "/rock/best/", drive + "/pop/best/"}));
  EXPECT_TRUE(window.lists().List12.empty());
  EXPECT_EQ(window.Combo1State().rows.rows(), (Rows{"best", "best"}));
  EXPECT_TRUE(control("Command2")->isEnabled());
}

// Every hidden list gets a marker row; after each command, exactly its own lists are empty.
TEST_F(FormTest, EachCommandEmptiesExactlyItsOwnLists) {
  for (const auto& [command, rule] :
       {std::pair{"Command4", &testing::kAddFilesEmpties}, std::pair{"Command5", &testing::kAddFoldersEmpties}}) {
    Form1& window = open();
    UnsortedStringList marker;
    marker.append("marker----1");
    for (const NamedList& named : everyList(window.lists())) *named.list = marker;
    for (UnsortedStringList* column : {&window.playlist().List9, &window.playlist().Path1, &window.playlist().Dirpath})
      column->append("marker");
    scanWith(command);  // an empty drive: nothing is added back
    for (const NamedList& named : everyList(window.lists()))
      EXPECT_EQ(named.list->empty(), rule->emptied.count(std::string(named.name)) == 1) << command << " " << named.name;
    EXPECT_EQ(window.playlist().count(), 1) << "the playlist is no catalogue";
    EXPECT_EQ(window.playlist().Path1.count(), 1);
    EXPECT_EQ(window.playlist().Dirpath.count(), 1);
  }
}

// Holds the walk inside one directory until the test lets it go.
class GatedReader : public DirectoryReader {
 public:
  GatedReader(std::string root, std::string gate, std::shared_ptr<std::pair<std::mutex, std::condition_variable>> sync,
              std::shared_ptr<std::atomic<bool>> open, std::shared_ptr<std::atomic<bool>> held = nullptr)
      : disk_(std::move(root)),
        gate_(std::move(gate)),
        sync_(std::move(sync)),
        open_(std::move(open)),
        held_(std::move(held)) {}
  ReadResult read(const std::string& path) override {
    if (path == gate_) {
      std::unique_lock lock(sync_->first);
      if (held_) *held_ = true;
      sync_->second.wait_for(lock, std::chrono::seconds(10), [this] { return open_->load(); });
    }
    return disk_.read(path);
  }

 private:
  DiskDirectoryReader disk_;
  std::string gate_;
  std::shared_ptr<std::pair<std::mutex, std::condition_variable>> sync_;
  std::shared_ptr<std::atomic<bool>> open_;
  std::shared_ptr<std::atomic<bool>> held_;  // set once a read waits at the gate
};

class GatedScanTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    readerFactory = [this](const std::string& root) {
      return std::make_unique<GatedReader>(root, drive + "/a", sync, gateOpen, held);
    };
  }
  void release() {
    {
      std::lock_guard lock(sync->first);
      *gateOpen = true;
    }
    sync->second.notify_all();
  }
  std::shared_ptr<std::pair<std::mutex, std::condition_variable>> sync =
      std::make_shared<std::pair<std::mutex, std::condition_variable>>();
  std::shared_ptr<std::atomic<bool>> gateOpen = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(GatedScanTest, WindowStaysUsableDuringTheWalkAndEscapeCancelsIt) {
  file("b/first.mp3");
  file("a/held.mp3");
  file("root.mp3");
  Form1& window = open();
  QTest::mouseClick(control("Command4"), Qt::LeftButton);
  ASSERT_TRUE(window.scanning());
  for (const char* name : {"Command4", "Command5", "Drive1", "Command2"})
    EXPECT_FALSE(control(name)->isEnabled()) << name;
  EXPECT_TRUE(control("ScanProgress")->isVisible());
  EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return control<QLabel>("ScanProgressText")->text().startsWith("1 file found"); }, 5000));

  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_Escape);
  release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.scanning(); }, 10000));
  // b was walked before a; the walk stopped before the root's own files.
  EXPECT_EQ(window.lists().List12.rows(), (Rows{"first.mp3"}));
  EXPECT_EQ(window.Combo1State().rows.rows(), (Rows{"first.mp3"}));
  EXPECT_FALSE(control("ScanProgress")->isVisible());
  for (const char* name : {"Command4", "Command5", "Drive1", "Command2"})
    EXPECT_TRUE(control(name)->isEnabled()) << name;
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(GatedScanTest, ProgressShowsBothLinesWholeWithALongFolderShortened) {
  const std::string deep = drive + "/a folder with a rather long name/and another one inside it/and a third";
  file(deep.substr(drive.size() + 1) + "/held.mp3");
  readerFactory = [this, deep](const std::string& root) {
    return std::make_unique<GatedReader>(root, deep, sync, gateOpen);
  };
  open();
  QTest::mouseClick(control("Command4"), Qt::LeftButton);
  auto* text = control<QLabel>("ScanProgressText");
  ASSERT_TRUE(QTest::qWaitFor([&] { return text->text().contains(QStringLiteral("third")); }, 5000));
  const QStringList lines = text->text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "0 files found");
  EXPECT_TRUE(lines[1].startsWith("Reading ")) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains(QChar(0x2026))) << lines[1].toStdString();  // shortened in the middle
  // Neither the text nor the button is squeezed below what it needs, and both lie inside the panel.
  QWidget* panel = control("ScanProgress");
  QWidget* cancel = control("CancelScan");
  for (QWidget* part : {static_cast<QWidget*>(text), cancel}) {
    EXPECT_GE(part->height(), part->sizeHint().height()) << part->objectName().toStdString();
    EXPECT_TRUE(panel->rect().contains(part->geometry())) << part->objectName().toStdString();
  }
  EXPECT_GE(text->contentsRect().width(), text->fontMetrics().horizontalAdvance(lines[1]));
  release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->scanning(); }, 10000));
}

// Opens the gate when the window is asked to close, before the window's own close handling runs.
class OpenGateOnClose : public QObject {
 public:
  explicit OpenGateOnClose(std::function<void()> open) : open_(std::move(open)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) open_();
    return false;
  }

 private:
  std::function<void()> open_;
};

TEST_F(GatedScanTest, ClosingTheWindowDuringTheWalkEndsItCleanly) {
  file("a/held.mp3");
  file("b/other.mp3");
  Form1& window = open();
  QSignalSpy finished(&window, &Form1::scanFinished);
  QTest::mouseClick(control("Command4"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return held->load(); }, 10000)) << "the walk never reached the gate";
  // The walk is let go only once closing has begun: whether closing joins it or leaves it behind,
  // the end it posts must be dropped.
  OpenGateOnClose opener([this] { release(); });
  window.installEventFilter(&opener);
  EXPECT_TRUE(window.close());
  window.removeEventFilter(&opener);
  EXPECT_FALSE(window.scanning());
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  // Nothing of the walk reached the closed window: no finish step, no catalogue, no message.
  EXPECT_EQ(finished.count(), 0);
  EXPECT_TRUE(window.Combo1State().rows.empty());
  EXPECT_TRUE(window.lists().List12.empty());
  EXPECT_EQ(window.lblCount, "0");
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(player.calls, std::vector<std::string>{"stop"});
  form.reset();
}

class FailingReader : public DirectoryReader {
 public:
  FailingReader(std::string root, std::string failing) : disk_(std::move(root)), failing_(std::move(failing)) {}
  ReadResult read(const std::string& path) override {
    if (path == failing_)
      return ReadResult{ReadStatus::Failed, {}, "Cannot read the folder " + path + ": Input/output error."};
    return disk_.read(path);
  }

 private:
  DiskDirectoryReader disk_;
  std::string failing_;
};

TEST_F(FormTest, FailureMidWalkIsShownAndWhatWasFoundIsKept) {
  file("b/kept.mp3");
  file("a/lost.mp3");
  readerFactory = [this](const std::string& root) { return std::make_unique<FailingReader>(root, drive + "/a"); };
  Form1& window = open();
  scanWith("Command4");
  EXPECT_EQ(messages.texts, (Rows{"Cannot read the folder " + drive + "/a: Input/output error."}));
  EXPECT_EQ(window.Combo1State().rows.rows(), (Rows{"kept.mp3"}));
  EXPECT_TRUE(control("Command2")->isEnabled());
}

// A volume with more MP3 files than a list can hold, without writing them all to disk.
class CrowdedReader : public DirectoryReader {
 public:
  ReadResult read(const std::string& path) override {
    ReadResult result;
    if (path.ends_with("/drive")) {
      result.listing.subdirectories = {"one", "two"};
    } else {
      for (int i = 0; i < 20000; ++i) result.listing.mp3Files.push_back("track" + std::to_string(i) + ".mp3");
    }
    return result;
  }
};

TEST_F(FormTest, ListFullIsReportedAndTheCatalogueUsesWhatFits) {
  readerFactory = [](const std::string&) { return std::make_unique<CrowdedReader>(); };
  Form1& window = open();
  scanWith("Command4");
  EXPECT_EQ(messages.texts, (Rows{"You've filled the list box. Abandoning search..."}));
  EXPECT_EQ(window.lists().List12.count(), StringList::kMaxRows);
  EXPECT_EQ(window.Combo1State().rows.count(), StringList::kMaxRows);
  EXPECT_EQ(window.lblCount, "0");
  EXPECT_TRUE(control("Command2")->isEnabled());
}

}  // namespace
}  // namespace ravnel::testing
