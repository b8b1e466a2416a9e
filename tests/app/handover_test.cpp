// One player per session, with the real program on a private session bus: a second start hands
// its files over and ends, or raises the running window; a player that does not answer is passed by.
#include "platform/qt/mpris_service.h"
#include "platform/qt/player_handover.h"
#include "support/private_bus.h"
#include "support/temp_tree.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace ravnel::testing {
namespace {

namespace fs = std::filesystem;

class HandoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!privateBus.start()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
    ASSERT_FALSE(privateBus.address().isEmpty()) << "dbus-daemon did not say where it listens";
    bus =
        std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus.address(), "ravnel-handover-test"));
    ASSERT_TRUE(bus->isConnected());
    ASSERT_FALSE(dir.empty());
    for (const char* name : {"a.mp3", "b.mp3"})
      fs::copy_file(std::string(RAVNEL_FIXTURES) + "/steps-300-600-900.mp3", dir + "/" + name);
  }
  void TearDown() override {
    for (auto& player : players) {
      // Only a process still running: pid 0 would signal the whole process group.
      if (player->state() == QProcess::Running && player->processId() > 0)
        ::kill(static_cast<pid_t>(player->processId()), SIGCONT);
      player->kill();
      player->waitForFinished(5000);
    }
    players.clear();
    bus.reset();
    QDBusConnection::disconnectFromBus("ravnel-handover-test");
  }

  QProcess& start(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", privateBus.address());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SDL_AUDIODRIVER", "dummy");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir + "/config"));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(dir));
    process->start(QStringLiteral(RAVNEL_PLAYER), arguments);
    EXPECT_TRUE(process->waitForStarted(5000));
    players.push_back(std::move(process));
    return *players.back();
  }
  bool playerOnBus() { return bus->interface()->isServiceRegistered(kMprisService).value(); }
  // Claimed as the session's player, perhaps still on its splash window.
  bool playerClaimed() { return bus->interface()->isServiceRegistered(kHandoverService).value(); }
  QVariant property(const char* name) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "Get");
    message << QStringLiteral("org.mpris.MediaPlayer2.Player") << QString::fromLatin1(name);
    const QDBusMessage reply = bus->call(message, QDBus::Block, 2000);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }
  // True while the process has the file of the test's folder open.
  bool hasOpen(const QProcess& process, const std::string& name) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(fs::path(dir) / name, error);
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(process.processId()) + "/fd", error))
      if (fs::read_symlink(fd.path(), error) == wanted) return true;
    return false;
  }
  QString playingUrl() { return qdbus_cast<QVariantMap>(property("Metadata")).value("xesam:url").toString(); }
  QString url(const std::string& name) {
    return QUrl::fromLocalFile(QString::fromStdString(dir + "/" + name)).toString();
  }

  PrivateBus privateBus;
  std::unique_ptr<QDBusConnection> bus;
  TempTree tree{"handover"};
  const std::string dir = tree.root();
  std::vector<std::unique_ptr<QProcess>> players;
};

TEST_F(HandoverTest, ASecondStartHandsItsFilesOverAndTheFirstOfThemPlays) {
  start({"a.mp3"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return playerOnBus(); }, 15000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return playingUrl() == url("a.mp3"); }, 5000));

  QProcess& second = start({"missing.mp3", "b.mp3", "a.mp3"});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return playingUrl() == url("b.mp3"); }, 5000)) << playingUrl().toStdString();
  EXPECT_EQ(property("PlaybackStatus").toString(), "Playing");
}

TEST_F(HandoverTest, ASecondStartWithoutFilesRaisesTheRunningPlayerAndEnds) {
  start({"a.mp3"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return playerOnBus(); }, 15000));
  QProcess& second = start({});
  ASSERT_TRUE(second.waitForFinished(10000)) << "the second start stayed (on its own splash window)";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(players.front()->state(), QProcess::Running);
}

TEST_F(HandoverTest, APlayerStillOnItsSplashTakesTheFilesOfASecondStart) {
  QProcess& first = start({});
  ASSERT_TRUE(QTest::qWaitFor([&] { return playerClaimed(); }, 15000)) << "the splash is not on the bus";
  QProcess& raise = start({});
  ASSERT_TRUE(raise.waitForFinished(10000)) << "a second player started beside the splash";
  EXPECT_EQ(raise.exitCode(), 0);

  QProcess& second = start({"b.mp3"});
  ASSERT_TRUE(second.waitForFinished(10000)) << "a second player started beside the splash";
  EXPECT_EQ(second.exitCode(), 0);
  // The splash gave way to the main window, which plays the file handed over.
  EXPECT_TRUE(QTest::qWaitFor([&] { return playingUrl() == url("b.mp3"); }, 10000)) << playingUrl().toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(HandoverTest, APlayerThatDoesNotAnswerIsPassedBy) {
  QProcess& first = start({"a.mp3"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return playerOnBus(); }, 15000));
  ::kill(static_cast<pid_t>(first.processId()), SIGSTOP);  // holds the name, answers nothing
  QProcess& second = start({"b.mp3"});
  // It waits a second for an answer, then runs on its own instead of ending: it opens its file
  // itself (a start that hands its files over never opens them).
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() != QProcess::Running || hasOpen(second, "b.mp3"); }, 15000));
  EXPECT_EQ(second.state(), QProcess::Running);
  EXPECT_TRUE(hasOpen(second, "b.mp3"));
}

TEST_F(HandoverTest, TheVolumeIsRememberedUntilTheNextStart) {
  QProcess& first = start({"a.mp3"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return playerOnBus(); }, 15000));
  EXPECT_DOUBLE_EQ(property("Volume").toDouble(), 1.0);
  QDBusMessage set =
      QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "Set");
  set << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("Volume")
      << QVariant::fromValue(QDBusVariant(0.3));
  EXPECT_EQ(bus->call(set, QDBus::Block, 2000).type(), QDBusMessage::ReplyMessage);
  bus->call(QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.mpris.MediaPlayer2", "Quit"), QDBus::Block,
            2000);
  ASSERT_TRUE(first.waitForFinished(10000));
  ASSERT_TRUE(fs::exists(dir + "/config/ravnel-player/ravnel-player.conf"));

  start({"b.mp3"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return playerOnBus(); }, 15000));
  EXPECT_NEAR(property("Volume").toDouble(), 0.3, 1e-6);
}

}  // namespace
}  // namespace ravnel::testing
