// The player on a private session bus, as the desktop's media controls see it.
#include "form_fixture.h"

#include "app/window_media_controls.h"
#include "platform/qt/mpris_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLabel>
#include <QProcess>
#include <QUrl>

#include <csignal>

namespace ravnel::testing {
namespace {

using Rows = std::vector<std::string>;

class ChangeRecorder : public QObject {
  Q_OBJECT
 public:
  std::vector<QVariantMap> changes;
 public slots:
  void propertiesChanged(const QString&, const QVariantMap& changed, const QStringList&) { changes.push_back(changed); }
};

class MprisTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--fork", "--print-address=1", "--print-pid=1"});
    if (!daemon.waitForStarted(5000) || !daemon.waitForFinished(10000) || daemon.exitCode() != 0)
      GTEST_SKIP() << "no dbus-daemon to start a private bus";
    const QStringList lines = QString::fromLocal8Bit(daemon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    address = lines[0].trimmed();
    daemonPid = lines[1].trimmed().toInt();
    serviceBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "ravnel-service"));
    clientBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "ravnel-client"));
    ASSERT_TRUE(serviceBus->isConnected() && clientBus->isConnected());

    Form1& window = open();
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) window.playlist().append(name, drive + "/" + name, drive);
    window.refreshPlaylist();
    controls = std::make_unique<WindowMediaControls>(window);
    service = std::make_unique<MprisService>(*controls, QStringLiteral("io.github.ravnel.Player"), *serviceBus);
    QObject::connect(&window, &Form1::playerChanged, service.get(), &MprisService::notifyChanged);
    ASSERT_TRUE(service->registerService());
  }
  void TearDown() override {
    service.reset();
    controls.reset();
    serviceBus.reset();
    clientBus.reset();
    QDBusConnection::disconnectFromBus("ravnel-service");
    QDBusConnection::disconnectFromBus("ravnel-client");
    if (daemonPid > 0) ::kill(daemonPid, SIGTERM);
    FormTest::TearDown();
  }

  QDBusMessage call(const char* method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kMprisService, kMprisPath,
                                                          "org.mpris.MediaPlayer2.Player", method);
    message.setArguments(arguments);
    return wait(clientBus->asyncCall(message));
  }
  QVariant property(const char* interface, const char* name) {
    QDBusMessage message = QDBusMessage::createMethodCall(kMprisService, kMprisPath,
                                                          "org.freedesktop.DBus.Properties", "Get");
    message << QString::fromLatin1(interface) << QString::fromLatin1(name);
    const QDBusMessage reply = wait(clientBus->asyncCall(message));
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }
  QVariant playerProperty(const char* name) { return property("org.mpris.MediaPlayer2.Player", name); }
  // The service answers on this thread's event loop, so wait for replies while it runs.
  static QDBusMessage wait(QDBusPendingCall pending) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
    return pending.reply();
  }

  QString address;
  int daemonPid = 0;
  std::unique_ptr<QDBusConnection> serviceBus, clientBus;
  std::unique_ptr<WindowMediaControls> controls;
  std::unique_ptr<MprisService> service;
};

TEST_F(MprisTest, TransportCallsActOnThePlaylist) {
  call("Play");  // nothing loaded: starts the playlist at its first row
  EXPECT_EQ(player.fileName(), drive + "/a.mp3");
  call("Next");
  EXPECT_EQ(player.fileName(), drive + "/b.mp3");
  EXPECT_EQ(form->PlayingIndex, 1);
  call("Previous");
  call("Previous");  // before the first: the last
  EXPECT_EQ(player.fileName(), drive + "/c.mp3");
  call("Next");  // after the last: the first
  EXPECT_EQ(player.fileName(), drive + "/a.mp3");

  player.calls.clear();
  call("PlayPause");
  call("PlayPause");
  call("Pause");
  call("Stop");
  EXPECT_EQ(player.calls, (Rows{"pause", "play", "pause", "stop", "position 0"}));
}

TEST_F(MprisTest, PropertiesDescribeThePlayerAndTheFile) {
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "Identity").toString(), "Ravnel Player");
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "DesktopEntry").toString(), "io.github.ravnel.Player");
  EXPECT_EQ(playerProperty("PlaybackStatus").toString(), "Stopped");

  player.length = 183.5;
  call("Play");
  EXPECT_EQ(playerProperty("PlaybackStatus").toString(), "Playing");
  const QVariantMap metadata = qdbus_cast<QVariantMap>(playerProperty("Metadata"));
  EXPECT_EQ(metadata.value("xesam:title").toString(), "a.mp3");
  EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 183500000);
  EXPECT_EQ(metadata.value("xesam:url").toString(), QUrl::fromLocalFile(QString::fromStdString(drive + "/a.mp3")).toString());
  call("Pause");
  EXPECT_EQ(playerProperty("PlaybackStatus").toString(), "Paused");
}

TEST_F(MprisTest, ChangesAreAnnounced) {
  ChangeRecorder recorder;
  ASSERT_TRUE(clientBus->connect(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 &recorder, SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
  call("Play");
  player.fireStatus();  // the engine reports its new state
  ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.changes.empty(); }, 5000));
  EXPECT_EQ(recorder.changes.back().value("PlaybackStatus").toString(), "Playing");
  EXPECT_TRUE(recorder.changes.back().contains("Metadata"));
}

TEST_F(MprisTest, FilesHandedToTheRunningPlayerAreAddedAndPlayed) {
  const std::string good = std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3";
  const std::string text = std::string(RAVNEL_FIXTURES) + "/broken-text.mp3";
  const QStringList uris = {QUrl::fromLocalFile(QString::fromStdString(text)).toString(),
                            QUrl::fromLocalFile(QString::fromStdString(good)).toString()};
  bool handed = false;
  std::thread second([&] { handed = openInRunningPlayer(*clientBus, uris); });  // as a second instance would
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->playlist().List9.count() == 4; }, 5000));
  second.join();
  EXPECT_TRUE(handed);
  EXPECT_EQ(form->playlist().Path1.rows().back(), good);
  EXPECT_EQ(player.fileName(), good);
  EXPECT_EQ(form->findChild<QLabel*>("status")->toolTip().toStdString(), "Cannot open broken-text.mp3: not an MP3 file");
}

TEST_F(MprisTest, SecondPlayerCannotTakeTheName) {
  WindowMediaControls otherControls(*form);
  MprisService other(otherControls, QStringLiteral("io.github.ravnel.Player"), *clientBus);
  EXPECT_FALSE(other.registerService());
}

}  // namespace
}  // namespace ravnel::testing

#include "mpris_test.moc"
