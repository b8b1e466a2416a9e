// A share in the window: it appears in the drive box when it is mounted and goes when it is
// unmounted; while it has stopped answering, Cancel and closing the window still work at once. A
// hung share inside home costs a walk of home nothing; a local drive whose reads hang still gives
// the window back on Cancel; a mount table of thousands of lines is read away from the window.
#include "form_fixture.h"
#include "platform/qt/mounted_drives.h"
#include "support/delay_fs_mount.h"
#include "support/longest_wait.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ravnel::testing {
namespace {

// Answers the hung share again should the test not reach finish() first, so that a window held by
// the share fails the test instead of hanging the suite. Its deadline is no measure of anything: a
// window that waits for the share is held until the rescue comes, one that does not never meets it.
class Rescue {
 public:
  explicit Rescue(DelayFsMount& mount)
      : thread_([this, &mount] {
          std::unique_lock lock(mutex_);
          if (done_.wait_for(lock, std::chrono::seconds(60), [this] { return finished_; })) return;
          rescued_ = true;
          lock.unlock();
          mount.answerAgain();
        }) {}
  ~Rescue() { finish(); }
  Rescue(const Rescue&) = delete;
  Rescue& operator=(const Rescue&) = delete;

  // Whether the share had to be answered before the test got here.
  bool finish() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    if (thread_.joinable()) thread_.join();
    return rescued_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  bool rescued_ = false;  // written by the rescue before it ends, read after the join
  std::thread thread_;    // last: it starts once the rest is made
};

class ShareDriveTest : public FormTest {
 protected:
  void SetUp() override {
    if (const std::string why = DelayFsMount::unavailable(); !why.empty()) GTEST_SKIP() << why;
    FormTest::SetUp();
    share = base + "/share";
    fs::create_directories(share);
    fs::create_directories(base + "/source/a");
    std::ofstream(base + "/source/a/remote.mp3") << "x";
  }
  void TearDown() override {
    form.reset();
    mount.reset();
    FormTest::TearDown();
  }
  void mountShare() {
    mount = std::make_unique<DelayFsMount>(base + "/source", share);
    ASSERT_TRUE(mount->ok()) << mount->error();
  }
  std::vector<std::string> boxRows() {
    std::vector<std::string> rows;
    auto* box = control<QComboBox>("Drive1");
    for (int i = 0; i < box->count(); ++i) rows.push_back(box->itemText(i).toStdString());
    return rows;
  }
  bool boxOffers(const std::string& root) {
    for (const std::string& row : boxRows())
      if (row.size() > root.size() + 2 && row.compare(row.size() - root.size() - 1, root.size(), root) == 0)
        return true;
    return false;
  }
  // Starts "Add Files" on the share and waits until the walk is held by the hung share. Its
  // assertions end only this helper: call it through ASSERT_NO_FATAL_FAILURE.
  void walkTheHungShare() {
    drives.list = {Drive{"Home", drive}, Drive{"share", share, true}};
    file("local.mp3");
    ASSERT_NO_FATAL_FAILURE(mountShare());
    open();
    form->Drive1_Change(1);
    ASSERT_EQ(form->currentDriveRoot(), share);
    ASSERT_TRUE(mount->hang()) << "the share did not say it stopped answering";
    QTest::mouseClick(control("Command4"), Qt::LeftButton);
    ASSERT_TRUE(form->scanning());
    ASSERT_TRUE(mount->awaitHeldRequest()) << "the walk never asked the share";
    ASSERT_TRUE(form->scanning()) << "the walk ended although the share does not answer";
  }

  // Starts "Add Files" on a drive the window takes for local (read on the walk's own thread) whose
  // reads hang, and waits until the walk is held there. Call it through ASSERT_NO_FATAL_FAILURE.
  void walkTheHungLocalDrive() {
    drives.list = {Drive{"Home", share}, Drive{"Other", drive}};
    file("local.mp3");
    ASSERT_NO_FATAL_FAILURE(mountShare());
    open();
    ASSERT_EQ(form->currentDriveRoot(), share);
    ASSERT_TRUE(mount->hang()) << "the drive did not say it stopped answering";
    QTest::mouseClick(control("Command4"), Qt::LeftButton);
    ASSERT_TRUE(form->scanning());
    ASSERT_TRUE(mount->awaitHeldRequest()) << "the walk never asked the drive";
    ASSERT_TRUE(form->scanning()) << "the walk ended although the drive does not answer";
  }

  std::string share;
  std::unique_ptr<DelayFsMount> mount;
};

// A mount table of a container host: thousands of layers and bind mounts; withVolume adds a stick.
std::string containerHostTable(int mounts, bool withVolume) {
  std::string table = "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n";
  for (int i = 0; i < mounts / 2; ++i) {
    const std::string n = std::to_string(i);
    table += std::to_string(100 + 2 * i) + " 28 0:" + n + " / /var/lib/docker/overlay2/" + n +
             "/merged rw - overlay overlay rw\n";
    table += std::to_string(101 + 2 * i) + " 28 254:0 /srv/config/" + n + " /opt/app" + n +
             "/config rw - ext4 /dev/vda rw\n";
  }
  table += std::string("9000 28 8:17 / /media/ann/") + (withVolume ? "USB" : "OLD") + " rw - vfat /dev/sdb1 rw\n";
  return table;
}

TEST_F(ShareDriveTest, MountedShareAppearsInTheDriveBoxAndGoesWhenUnmounted) {
  MountedDrives machine;
  form = std::make_unique<Form1>(Form1::Collaborators{machine, readerFactory, lister, messages, player});
  form->show();
  ASSERT_FALSE(boxOffers(share));
  ASSERT_NO_FATAL_FAILURE(mountShare());
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxOffers(share); }, 20000)) << "the box did not follow the mount";
  EXPECT_TRUE(boxOffers(share));
  EXPECT_EQ(boxRows().front().rfind("Home (", 0), 0u);

  // Walked like any drive.
  auto* box = control<QComboBox>("Drive1");
  const int index = box->findText(QStringLiteral("share (%1)").arg(QString::fromStdString(share)));
  ASSERT_GE(index, 0);
  form->Drive1_Change(index);
  ASSERT_EQ(form->currentDriveRoot(), share);
  scanWith("Command4");
  EXPECT_EQ(form->Combo1State().rows.rows(), (std::vector<std::string>{"remote.mp3"}));

  mount->unmount();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxOffers(share); }, 20000)) << "the box did not follow the unmount";
  EXPECT_NE(form->currentDriveRoot(), share);
  form.reset();
}

TEST_F(ShareDriveTest, CancelGivesTheWindowBackWhileTheShareHangsAndTheNextCommandWorks) {
  ASSERT_NO_FATAL_FAILURE(walkTheHungShare());
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(control("CancelScan"), Qt::LeftButton);
  // A read that hangs never returns: any bound tells a Cancel that waits for it; this one is generous.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->scanning(); }, 20000)) << "Cancel waited for the hung read";
  std::printf("Cancel gave the window back in %lld ms while the share hangs\n",
              static_cast<long long>(clock.elapsed()));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{"There is no Mp3 Files in this Drive."}));
  for (const char* name : {"Command4", "Command5", "Drive1"}) EXPECT_TRUE(control(name)->isEnabled()) << name;

  // The share still hangs; the next walk, of another drive, is not held by it.
  form->Drive1_Change(0);
  scanWith("Command4");
  EXPECT_EQ(form->Combo1State().rows.rows(), (std::vector<std::string>{"local.mp3"}));
}

TEST_F(ShareDriveTest, ClosingTheWindowWhileTheShareHangsDoesNotWaitForIt) {
  ASSERT_NO_FATAL_FAILURE(walkTheHungShare());
  Rescue rescue(*mount);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(form->close());
  form.reset();
  const qint64 took = clock.elapsed();
  // Nothing but the rescue answers the share: a close that waited for the read returned after it.
  EXPECT_FALSE(rescue.finish()) << "closing waited for the hung read";
  std::printf("the window closed in %lld ms while the share hangs\n", static_cast<long long>(took));
}

TEST_F(ShareDriveTest, AddingAFolderOfAHungShareKeepsTheWindowAnsweringAndTheRowsComeLater) {
  drives.list = {Drive{"Home", drive}, Drive{"share", share, true}};
  mountShare();
  open();
  form->Drive1_Change(1);
  scanWith("Command5");
  ASSERT_EQ(form->Combo1State().rows.rows(), (std::vector<std::string>{"a"}));

  mount->hang();
  Rescue rescue(*mount);
  const LongestWait wait;
  auto* edit = control<QLineEdit>("Combo1Edit");
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("a"));
  QTest::mouseClick(control("Command2"), Qt::LeftButton);
  EXPECT_EQ(form->listingsPending(), 1);
  EXPECT_EQ(form->playlist().List9.count(), 0);
  const QString late = QStringLiteral("Cannot open a: the folder has not answered for 3 seconds");
  // Three seconds is the behaviour here; the bound only ends a test whose message never comes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return control<QLabel>("status")->toolTip() == late; }, 30000));
  EXPECT_EQ(form->playlist().List9.count(), 0);
  const qint64 longest = wait.ms();
  // The window ran its events to show the message while nothing but the rescue could answer.
  EXPECT_FALSE(rescue.finish()) << "the window waited on the hung share";
  std::printf("the window's longest wait while the folder's listing hung: %lld ms\n", static_cast<long long>(longest));

  mount->answerAgain();
  waitForListings();
  EXPECT_EQ(form->playlist().Path1.rows(), (std::vector<std::string>{share + "/a/remote.mp3"}));
}

TEST_F(ShareDriveTest, AddFilesOnHomeWithAHungShareInsideFindsTheLocalFiles) {
  // ~/Music/nas is a share whose server has gone; the walk of home never touches it.
  file("a.mp3");
  file("Music/local.mp3");
  fs::create_directories(drive + "/Music/nas");
  mount = std::make_unique<DelayFsMount>(base + "/source", drive + "/Music/nas");
  ASSERT_TRUE(mount->ok()) << mount->error();
  ASSERT_TRUE(mount->hang()) << "the share did not say it stopped answering";
  open();
  ASSERT_EQ(form->currentDriveRoot(), drive);
  QTest::mouseClick(control("Command4"), Qt::LeftButton);
  const bool ended = QTest::qWaitFor([&] { return !form->scanning(); }, 10000);
  if (!ended) mount->answerAgain();  // so the failure does not hang the suite
  ASSERT_TRUE(ended) << "the walk of home waited for the hung share inside it";
  EXPECT_EQ(form->Combo1State().rows.rows(), (std::vector<std::string>{"a.mp3", "local.mp3"}));
  EXPECT_TRUE(messages.texts.empty()) << messages.texts.front();
}

TEST_F(ShareDriveTest, CancelGivesTheWindowBackWhileALocalDriveHangs) {
  ASSERT_NO_FATAL_FAILURE(walkTheHungLocalDrive());
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(control("CancelScan"), Qt::LeftButton);
  const bool back = QTest::qWaitFor([&] { return !form->scanning(); }, 20000);
  if (!back) mount->answerAgain();
  ASSERT_TRUE(back) << "Cancel waited for the hung read";
  std::printf("Cancel gave the window back in %lld ms while a local drive hangs\n",
              static_cast<long long>(clock.elapsed()));
  EXPECT_EQ(messages.texts, (std::vector<std::string>{"There is no Mp3 Files in this Drive."}));
  for (const char* name : {"Command4", "Command5", "Drive1"}) EXPECT_TRUE(control(name)->isEnabled()) << name;

  // The drive still hangs; the next walk, of another drive, is not held by it.
  form->Drive1_Change(1);
  scanWith("Command4");
  EXPECT_EQ(form->Combo1State().rows.rows(), (std::vector<std::string>{"local.mp3"}));
}

TEST_F(ShareDriveTest, ClosingTheWindowWhileALocalDriveHangsDoesNotWaitForIt) {
  ASSERT_NO_FATAL_FAILURE(walkTheHungLocalDrive());
  Rescue rescue(*mount);
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(form->close());
  form.reset();
  const qint64 took = clock.elapsed();
  EXPECT_FALSE(rescue.finish()) << "closing waited for the hung read";
  std::printf("the window closed in %lld ms while a local drive hangs\n", static_cast<long long>(took));
}

TEST_F(ShareDriveTest, TwoThousandMountsAreReadAwayFromTheWindow) {
  // The table is a file the test writes; real mounts only signal the change.
  const std::string table = base + "/mountinfo";
  std::ofstream(table) << containerHostTable(2000, false);
  MountedDrives machine(table, base + "/no-labels", kKernelMountTable);
  form = std::make_unique<Form1>(Form1::Collaborators{machine, readerFactory, lister, messages, player});
  form->show();
  ASSERT_TRUE(boxOffers("/media/ann/OLD"));
  std::ofstream(table) << containerHostTable(2000, true);
  ASSERT_NO_FATAL_FAILURE(mountShare());  // the change; the window runs no events until the wait below
  const LongestWait waits;
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxOffers("/media/ann/USB"); }, 5000)) << "the box did not follow";
  EXPECT_FALSE(boxOffers("/media/ann/OLD"));
  std::printf("the window's longest wait while a 2,000-line table changed: %lld ms\n",
              static_cast<long long>(waits.ms()));
  form.reset();
}

TEST_F(ShareDriveTest, AMountTableThatDoesNotAnswerNeverHoldsTheWindow) {
  // The table read from the delay share, which then hangs: only the thread that reads it waits.
  std::ofstream(base + "/source/mountinfo") << containerHostTable(2000, true);
  ASSERT_NO_FATAL_FAILURE(mountShare());
  MountedDrives machine(share + "/mountinfo", base + "/no-labels", kKernelMountTable);
  form = std::make_unique<Form1>(Form1::Collaborators{machine, readerFactory, lister, messages, player});
  form->show();
  ASSERT_TRUE(boxOffers("/media/ann/USB"));
  ASSERT_TRUE(mount->hang()) << "the share did not say it stopped answering";
  // Waits, off the window's thread, for the read of the table to be held.
  std::atomic<bool> held{false};
  std::thread heldWatch([&] { held = mount->awaitHeldRequest(); });
  Rescue rescue(*mount);
  fs::create_directories(base + "/second");
  DelayFsMount change(base + "/source", base + "/second");  // a mount change: the table is read again
  ASSERT_TRUE(change.ok()) << change.error();
  const LongestWait waits;
  const bool readHeld = QTest::qWaitFor([&] { return held.load(); }, 30000);
  heldWatch.join();
  // The window goes on while the read is held: the drive box takes a choice, and an event posted
  // behind everything the change brought is run.
  form->Drive1_Change(0);
  bool ran = false;
  QTimer::singleShot(0, form.get(), [&] { ran = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 30000));
  EXPECT_TRUE(readHeld) << "the table was not read again";
  EXPECT_FALSE(rescue.finish()) << "the window read the hung mount table";
  std::printf("the window's longest wait while the mount table hung: %lld ms\n", static_cast<long long>(waits.ms()));
  mount->answerAgain();  // the watcher's read ends before the window goes
  form.reset();
}

}  // namespace
}  // namespace ravnel::testing
