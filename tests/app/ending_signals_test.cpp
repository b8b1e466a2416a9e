// The real program ended by the signals a session manager, a terminal or a user sends: it ends
// the usual way, soon, and keeps the volume set a moment before.
#include "app/remembered_settings.h"
#include "platform/qt/mpris_service.h"
#include "support/child_process.h"
#include "support/private_bus.h"
#include "support/temp_tree.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

namespace ravnel::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct EndingSignal {
  const char* name;
  int number;
};
void PrintTo(const EndingSignal& signal, std::ostream* out) { *out << signal.name; }

class EndingSignals : public ::testing::TestWithParam<EndingSignal> {
 protected:
  void SetUp() override {
    if (!privateBus.start()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
    ASSERT_FALSE(privateBus.address().isEmpty()) << "dbus-daemon did not say where it listens";
    bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus.address(), "ravnel-signals"));
    ASSERT_TRUE(bus->isConnected());
  }
  void TearDown() override {
    bus.reset();
    QDBusConnection::disconnectFromBus("ravnel-signals");
  }

  QVariant property(const char* name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QString::fromLatin1(name);
    return bus->call(get, QDBus::Block, 10000).arguments().value(0).value<QDBusVariant>().variant();
  }
  bool setVolume(double volume) {
    QDBusMessage set =
        QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "Set");
    set << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume")
        << QVariant::fromValue(QDBusVariant(volume));
    return bus->call(set, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
  }

  PrivateBus privateBus;
  std::unique_ptr<QDBusConnection> bus;
  TempTree tree{"signals"};
};

TEST_P(EndingSignals, EndTheUsualWaySoonAndKeepTheVolumeJustSet) {
  const std::string config = tree.root() + "/config";
  ChildProcess player({RAVNEL_PLAYER, std::string(RAVNEL_FIXTURES) + "/steps-300-600-900.mp3"},
                      {"DBUS_SESSION_BUS_ADDRESS=" + privateBus.address().toStdString(), "QT_QPA_PLATFORM=offscreen",
                       "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + config, "XDG_RUNTIME_DIR=" + tree.root()});
  ASSERT_EQ(player.spawnError(), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus->interface()->isServiceRegistered(kMprisService).value(); }, 30000))
      << "the player never came on the bus";
  ASSERT_TRUE(QTest::qWaitFor([&] { return property("PlaybackStatus").toString() == "Playing"; }, 30000));
  ASSERT_TRUE(setVolume(0.3));

  ASSERT_TRUE(player.signal(GetParam().number));
  const auto sent = Clock::now();
  const std::optional<int> status = player.waitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "still running 10 s after " << GetParam().name;
  std::cout << "ended " << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count()
            << " ms after " << GetParam().name << "\n";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << (WIFSIGNALED(*status) ? "killed by signal " + std::to_string(WTERMSIG(*status))
                               : "status " + std::to_string(*status));
  EXPECT_NEAR(RememberedSettings(QString::fromStdString(config + "/ravnel-player/ravnel-player.conf")).volume(), 0.3,
              1e-6);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignals,
                         ::testing::Values(EndingSignal{"SIGTERM", SIGTERM}, EndingSignal{"SIGINT", SIGINT},
                                           EndingSignal{"SIGHUP", SIGHUP}, EndingSignal{"SIGQUIT", SIGQUIT}),
                         [](const ::testing::TestParamInfo<EndingSignal>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ravnel::testing
