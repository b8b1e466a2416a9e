// Many starts of the real program at the same instant, each with a file of its own, on a private
// session bus: one player remains, whatever the timing, and every file is in its playlist.
#include "platform/qt/mpris_service.h"
#include "platform/qt/player_handover.h"
#include "support/child_process.h"
#include "support/private_bus.h"
#include "support/temp_tree.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace ravnel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kStarts = 50;

class StartsAtOnce : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!privateBus.start()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
    ASSERT_FALSE(privateBus.address().isEmpty()) << "dbus-daemon did not say where it listens";
    bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus.address(), "ravnel-starts"));
    ASSERT_TRUE(bus->isConnected());
  }
  void TearDown() override {
    players.clear();
    bus.reset();
    QDBusConnection::disconnectFromBus("ravnel-starts");
  }

  QVariantMap metadata() {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Metadata");
    const QDBusMessage reply = bus->call(get, QDBus::Block, 10000);
    return qdbus_cast<QVariantMap>(reply.arguments().value(0).value<QDBusVariant>().variant());
  }
  QString playingTrack() { return metadata().value("mpris:trackid").value<QDBusObjectPath>().path(); }
  // The files of the playlist from the row playing on, found by Next until that row comes again.
  std::vector<QString> walkThePlaylist() {
    std::vector<QString> urls;
    const QString first = playingTrack();
    for (int step = 0; step <= 2 * kStarts; ++step) {
      urls.push_back(metadata().value("xesam:url").toString());
      bus->call(QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.mpris.MediaPlayer2.Player", "Next"),
                QDBus::Block, 10000);
      if (playingTrack() == first) break;
    }
    return urls;
  }

  PrivateBus privateBus;
  std::unique_ptr<QDBusConnection> bus;
  TempTree tree{"starts"};
  std::vector<std::unique_ptr<ChildProcess>> players;
};

TEST_F(StartsAtOnce, FiftyStartsAtOnceLeaveOnePlayerWithEveryFile) {
  std::set<QString> files;
  for (int i = 0; i < kStarts; ++i) {
    const std::string path = tree.root() + "/start-" + std::to_string(i) + ".mp3";
    fs::copy_file(std::string(RAVNEL_FIXTURES) + "/steps-300-600-900.mp3", path);
    files.insert(QUrl::fromLocalFile(QString::fromStdString(path)).toString());
  }
  const std::vector<std::string> environment = {
      "DBUS_SESSION_BUS_ADDRESS=" + privateBus.address().toStdString(), "QT_QPA_PLATFORM=offscreen",
      "SDL_AUDIODRIVER=dummy", "XDG_CONFIG_HOME=" + tree.root() + "/config", "XDG_RUNTIME_DIR=" + tree.root()};
  for (int i = 0; i < kStarts; ++i) {
    players.push_back(std::make_unique<ChildProcess>(
        std::vector<std::string>{RAVNEL_PLAYER, tree.root() + "/start-" + std::to_string(i) + ".mp3"}, environment));
    ASSERT_EQ(players.back()->spawnError(), "");
  }

  // Every start but one hands its file over and ends.
  const auto deadline = Clock::now() + 90s;
  std::vector<ChildProcess*> running;
  for (;;) {
    running.clear();
    for (auto& player : players) {
      const std::optional<int> status = player->waitForExit(0ms);
      if (!status)
        running.push_back(player.get());
      else
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "a start ended with status " << *status;
    }
    if (running.size() <= 1 || Clock::now() > deadline) break;
    QTest::qWait(20);
  }
  ASSERT_EQ(running.size(), 1u) << running.size() << " players still running 90 s after " << kStarts
                                << " starts at once";
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus->interface()->isServiceRegistered(kMprisService).value(); }, 30000))
      << "the player left has no window on the bus";
  const uint owner = bus->interface()->servicePid(kMprisService).value();
  EXPECT_EQ(owner, static_cast<uint>(running.front()->pid())) << "the player left is not the one on the bus";

  // Its playlist holds every file, once each, whichever start got there first.
  std::vector<QString> walked;
  const auto filled = Clock::now() + 60s;
  while ((walked = walkThePlaylist()).size() < files.size() && Clock::now() < filled) QTest::qWait(50);
  EXPECT_EQ(walked.size(), files.size());
  EXPECT_EQ(std::set<QString>(walked.begin(), walked.end()), files);
}

}  // namespace
}  // namespace ravnel::testing
