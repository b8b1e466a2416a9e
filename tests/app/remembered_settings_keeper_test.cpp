// The volume kept off the window's thread: each change reaches the disk by itself, a run of them
// as the last one, and a settings file on a share that stopped answering holds nobody.
#include "app/remembered_settings.h"
#include "app/remembered_settings_keeper.h"
#include "faults/process_probe.h"
#include "support/delay_fs_mount.h"
#include "support/temp_tree.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace ravnel::testing {
namespace {

using namespace std::chrono_literals;

class SettingsKeeperTest : public ::testing::Test {
 protected:
  QString file(const std::string& relative) { return QString::fromStdString(tree.root() + "/" + relative); }
  double stored(const QString& path) { return RememberedSettings(path).volume(); }
  TempTree tree{"keeper"};
};

TEST_F(SettingsKeeperTest, AChangeReachesTheDiskWithoutWaitingForTheEnd) {
  const QString path = file("config/ravnel-player.conf");
  SettingsKeeper keeper(path);
  EXPECT_DOUBLE_EQ(keeper.volume(10s), 1.0);
  keeper.remember(0.6);
  EXPECT_TRUE(QTest::qWaitFor([&] { return stored(path) == 0.6; }, 10000)) << "only written at the end";
}

TEST_F(SettingsKeeperTest, ARunOfChangesIsKeptAsTheLastAndReadAtTheNextStart) {
  const QString path = file("s.conf");
  {
    SettingsKeeper keeper(path);
    for (const double volume : {0.1, 0.2, 0.35}) keeper.remember(volume);
    EXPECT_TRUE(keeper.flush(10s));
    EXPECT_DOUBLE_EQ(stored(path), 0.35);
    keeper.remember(0.45);  // written as the keeper ends
  }
  SettingsKeeper next(path);
  EXPECT_DOUBLE_EQ(next.volume(10s), 0.45);
}

TEST_F(SettingsKeeperTest, ASettingsFileOnAHungShareHoldsNeitherTheStartNorTheEnd) {
  if (const std::string why = DelayFsMount::unavailable(); !why.empty()) GTEST_SKIP() << why;
  tree.dir("source/config");
  tree.dir("home");
  DelayFsMount mount(tree.path("source"), tree.path("home"));
  ASSERT_TRUE(mount.ok()) << mount.error();
  ASSERT_TRUE(mount.hang()) << "the share did not say it stopped answering";
  Watchdog watchdog("a keeper whose settings file is on a hung share");
  {
    SettingsKeeper keeper(file("home/config/ravnel-player.conf"));
    EXPECT_DOUBLE_EQ(keeper.volume(100ms), 1.0);  // full volume, as with no file
    keeper.remember(0.3);
    EXPECT_FALSE(keeper.flush(100ms));
  }  // gone, leaving its thread to the share
  watchdog.disarm();
  mount.answerAgain();
}

}  // namespace
}  // namespace ravnel::testing
