// A share in the window: it appears in the drive box when it is mounted and goes when it is
// unmounted; while it has stopped answering, Cancel and closing the window still work at once.
#include "form_fixture.h"
#include "platform/qt/mounted_drives.h"
#include "support/delay_fs_mount.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>

namespace ravnel::testing {
namespace {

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
  // Starts "Add Files" on the share and waits until the walk is held by the hung share.
  void walkTheHungShare() {
    drives.list = {Drive{"Home", drive}, Drive{"share", share, true}};
    file("local.mp3");
    mountShare();
    open();
    form->Drive1_Change(1);
    ASSERT_EQ(form->currentDriveRoot(), share);
    mount->hang();
    QTest::mouseClick(control("Command4"), Qt::LeftButton);
    ASSERT_TRUE(form->scanning());
    QTest::qWait(150);
    ASSERT_TRUE(form->scanning()) << "the walk ended although the share does not answer";
  }

  std::string share;
  std::unique_ptr<DelayFsMount> mount;
};

TEST_F(ShareDriveTest, MountedShareAppearsInTheDriveBoxAndGoesWhenUnmounted) {
  MountedDrives machine;
  form = std::make_unique<Form1>(Form1::Collaborators{machine, readerFactory, lister, messages, player});
  form->show();
  ASSERT_FALSE(boxOffers(share));
  mountShare();
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxOffers(share); }, 5000)) << "the box did not follow the mount";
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxOffers(share); }, 5000)) << "the box did not follow the unmount";
  EXPECT_NE(form->currentDriveRoot(), share);
  form.reset();
}

TEST_F(ShareDriveTest, CancelGivesTheWindowBackWhileTheShareHangsAndTheNextCommandWorks) {
  walkTheHungShare();
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(control("CancelScan"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form->scanning(); }, 3000)) << "Cancel waited for the hung read";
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
  walkTheHungShare();
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(form->close());
  form.reset();
  EXPECT_LT(clock.elapsed(), 3000) << "closing waited for the hung read";
  std::printf("the window closed in %lld ms while the share hangs\n", static_cast<long long>(clock.elapsed()));
}

}  // namespace
}  // namespace ravnel::testing
