// The player whose settings folder is on a share that stops answering while it runs (a hung home
// share): the volume set then does not hold the window, and SIGTERM still ends the player at once.
#include "platform/qt/mpris_service.h"
#include "support/child_process.h"
#include "support/delay_fs_mount.h"
#include "support/private_bus.h"
#include "support/temp_tree.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace ravnel::testing {
namespace {

using namespace std::chrono_literals;

TEST(SettingsShare, AVolumeSetWhileTheSettingsShareHangsHoldsNeitherTheWindowNorTheEnd) {
  if (const std::string why = DelayFsMount::unavailable(); !why.empty()) GTEST_SKIP() << why;
  PrivateBus privateBus;
  if (!privateBus.start()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
  TempTree tree("settings-share");
  tree.dir("source/config");
  tree.dir("home");
  DelayFsMount mount(tree.path("source"), tree.path("home"));
  ASSERT_TRUE(mount.ok()) << mount.error();
  auto bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus.address(), "ravnel-share"));
  ASSERT_TRUE(bus->isConnected());

  ChildProcess player(
      {RAVNEL_PLAYER, std::string(RAVNEL_FIXTURES) + "/steps-300-600-900.mp3"},
      {"DBUS_SESSION_BUS_ADDRESS=" + privateBus.address().toStdString(), "QT_QPA_PLATFORM=offscreen",
       "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + tree.path("home/config"), "XDG_RUNTIME_DIR=" + tree.root()});
  ASSERT_EQ(player.spawnError(), "");
  const bool onBus =
      QTest::qWaitFor([&] { return bus->interface()->isServiceRegistered(kMprisService).value(); }, 30000);
  const bool hung = onBus && mount.hang();
  if (hung) {
    QDBusMessage set =
        QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "Set");
    set << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume")
        << QVariant::fromValue(QDBusVariant(0.3));
    EXPECT_EQ(bus->call(set, QDBus::Block, 10000).type(), QDBusMessage::ReplyMessage) << "the window waits";
    player.signal(SIGTERM);
  }
  const std::optional<int> status = hung ? player.waitForExit(10s) : std::nullopt;
  if (!status) {
    player.end();
    mount.answerAgain();
  }
  ASSERT_TRUE(onBus) << "the player never came on the bus";
  ASSERT_TRUE(hung) << "the share did not say it stopped answering";
  ASSERT_TRUE(status.has_value()) << "still running 10 s after SIGTERM while its settings share hangs";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
  bus.reset();
  QDBusConnection::disconnectFromBus("ravnel-share");
  mount.answerAgain();
}

}  // namespace
}  // namespace ravnel::testing
