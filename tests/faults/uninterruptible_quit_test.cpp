// Quit while a read of the playing file is held by a share that ignores interrupts (sshfs holds a
// read its server has taken, even from a process being killed): the program's own part ends at
// once, its window with it, and it gives up its bus names, so a new start gets a window of its own
// and plays; the process itself goes when the share answers. The real player, on a private bus.
#include "platform/qt/mpris_service.h"
#include "platform/qt/player_handover.h"
#include "support/private_bus.h"
#include "support/temp_tree.h"
#include "support/test_share.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace ravnel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLimitMs = 20000;  // where the test gives up; no pass comes near it

// The state letter of a process's main thread ('Z' once it has ended, while another of its
// threads is still held or until it is reaped), or ' ' once the process is gone.
char mainThreadState(qint64 pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  return close == std::string::npos || close + 2 >= all.size() ? ' ' : all[close + 2];
}

class UninterruptibleQuit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = TestShare::unavailable(); !why.empty()) GTEST_SKIP() << why;
    if (!bus.start()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
    DelayFsSettings settings;
    settings.noInterrupts = true;
    ASSERT_TRUE(share.mount(settings));
    fs::copy_file(std::string(RAVNEL_FIXTURES) + "/steps-300-600-900.mp3", tree.path("local.mp3"));
    connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), "ravnel-quit"));
    ASSERT_TRUE(connection->isConnected());
  }
  void TearDown() override {
    share.answerAgain();  // a process held by the share goes only then
    for (auto& process : processes) {
      if (process->state() == QProcess::Running) process->kill();
      process->waitForFinished(kLimitMs);
    }
    connection.reset();
    QDBusConnection::disconnectFromBus("ravnel-quit");
  }

  QProcess& start(const std::string& file) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SDL_AUDIODRIVER", "dummy");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(tree.path("config")));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(RAVNEL_PLAYER), {QString::fromStdString(file)});
    EXPECT_TRUE(process->waitForStarted(kLimitMs));
    processes.push_back(std::move(process));
    return *processes.back();
  }
  bool owned(const QString& name) { return connection->interface()->isServiceRegistered(name).value(); }
  qint64 ownerOf(const QString& name) { return static_cast<qint64>(connection->interface()->servicePid(name).value()); }
  QVariant playerProperty(const char* name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kMprisService, kMprisPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QString::fromLatin1(name);
    const QDBusMessage reply = connection->call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
  }
  // The player owning the MPRIS name plays: its status says so and its position has moved.
  bool plays(qint64 pid) {
    return QTest::qWaitFor(
        [&] {
          return ownerOf(kMprisService) == pid && playerProperty("PlaybackStatus").toString() == "Playing" &&
                 playerProperty("Position").toLongLong() > 0;
        },
        kLimitMs);
  }

  TempTree tree{"uninterruptible-quit"};
  PrivateBus bus;
  TestShare share;
  std::unique_ptr<QDBusConnection> connection;
  std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(UninterruptibleQuit, TheWindowAndTheBusNamesGoAtOnceAndANewStartPlays) {
  QProcess& first = start(share.longFile());
  ASSERT_TRUE(plays(first.processId())) << "the player never played the share's file";
  share.hang();
  ASSERT_TRUE(share.awaitHeldRequest()) << "the player never read the share after it hung";

  QDBusMessage quit = QDBusMessage::createMethodCall(kMprisService, kMprisPath,
                                                     QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit"));
  connection->call(quit, QDBus::Block, 2000);
  // Both names given up, and the program's own part over (its window destroyed before that): its
  // main thread has ended, held or not. A kernel that lets a killed caller go whatever the server
  // does (as recent ones may) ends the whole process here; one that keeps it for the share's
  // answer leaves the held thread, as sshfs does.
  const qint64 pid = first.processId();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const char state = mainThreadState(pid);
        return !owned(kMprisService) && !owned(kHandoverService) && (state == 'Z' || state == ' ');
      },
      kLimitMs))
      << "names " << owned(kMprisService) << owned(kHandoverService) << ", main thread " << mainThreadState(pid);
  std::cout << (first.state() == QProcess::Running ? "the process is held by the share after Quit\n"
                                                   : "the kernel let the held read go at the process's end\n");
  QProcess& second = start(tree.path("local.mp3"));
  EXPECT_TRUE(plays(second.processId())) << "a new start did not get a player of its own";
  connection->call(quit, QDBus::Block, 2000);
  EXPECT_TRUE(second.waitForFinished(kLimitMs));

  share.answerAgain();
  EXPECT_TRUE(first.state() == QProcess::NotRunning || first.waitForFinished(kLimitMs))
      << "the process stayed after the share answered";
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0);
}

}  // namespace
}  // namespace ravnel::testing
