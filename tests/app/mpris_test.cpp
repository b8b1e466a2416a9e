// The player on a private session bus, as the desktop's media controls see it.
#include "form_fixture.h"

#include "app/window_media_controls.h"
#include "platform/qt/mpris_service.h"
#include "support/private_bus.h"

#include <QDBusConnection>
#include <QSlider>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLabel>
#include <QUrl>

#include <limits>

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
    if (!privateBus.start()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
    ASSERT_FALSE(privateBus.address().isEmpty()) << "dbus-daemon did not say where it listens";
    serviceBus =
        std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus.address(), "ravnel-service"));
    clientBus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(privateBus.address(), "ravnel-client"));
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
    FormTest::TearDown();
  }

  QDBusMessage call(const char* method, const QVariantList& arguments = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.mpris.MediaPlayer2.Player", method);
    message.setArguments(arguments);
    return wait(clientBus->asyncCall(message));
  }
  QVariant property(const char* interface, const char* name) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "Get");
    message << QString::fromLatin1(interface) << QString::fromLatin1(name);
    const QDBusMessage reply = wait(clientBus->asyncCall(message));
    return reply.arguments().value(0).value<QDBusVariant>().variant();
  }
  QVariant playerProperty(const char* name) { return property("org.mpris.MediaPlayer2.Player", name); }
  void setPlayerProperty(const char* name, const QVariant& value) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "Set");
    message << QStringLiteral("org.mpris.MediaPlayer2.Player") << QString::fromLatin1(name)
            << QVariant::fromValue(QDBusVariant(value));
    wait(clientBus->asyncCall(message));
  }
  // The service answers on this thread's event loop, so wait for replies while it runs.
  static QDBusMessage wait(QDBusPendingCall pending) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
    return pending.reply();
  }

  PrivateBus privateBus;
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
  player.fireStatus();                   // as the engine reports the file open
  EXPECT_EQ(player.mediaName, "a.mp3");  // what the sound server's mixer is told, too
  EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 183500000);
  EXPECT_EQ(metadata.value("xesam:url").toString(),
            QUrl::fromLocalFile(QString::fromStdString(drive + "/a.mp3")).toString());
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

// A stopped sound server or a suspended sink: the time stands, and the desktop is told Paused
// (a "Playing" would have it count on), then Playing again once the sound flows.
TEST_F(MprisTest, ThePlaybackStatusIsPausedWhileTheSoundSystemHoldsTheSound) {
  ChangeRecorder recorder;
  ASSERT_TRUE(clientBus->connect(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 &recorder, SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
  const auto announced = [&](const char* status) {
    return QTest::qWaitFor(
        [&] { return !recorder.changes.empty() && recorder.changes.back().value("PlaybackStatus") == status; }, 5000);
  };
  call("Play");
  player.fireStatus();
  ASSERT_TRUE(announced("Playing"));
  player.silent = true;
  player.fireStatus();  // as the engine reports the stall
  ASSERT_TRUE(announced("Paused"));
  EXPECT_EQ(playerProperty("PlaybackStatus").toString(), "Paused");
  player.silent = false;
  player.fireStatus();
  ASSERT_TRUE(announced("Playing"));
  EXPECT_EQ(playerProperty("PlaybackStatus").toString(), "Playing");
}

// --- Any value a client can send -----------------------------------------------------------

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr qlonglong kMost = std::numeric_limits<qlonglong>::max();
constexpr qlonglong kLeast = std::numeric_limits<qlonglong>::min();

// The first row loaded as a file that plays (3:03.5 long, at 1:00), or as one that could not be
// opened: no length, stopped.
enum class Row { Playing, Unplayable };
const char* describe(Row row) { return row == Row::Playing ? "on a playing row" : "on an unplayable row"; }

class MprisValuesTest : public MprisTest {
 protected:
  void load(Row row) {
    form->playRow(0);
    player.length = row == Row::Playing ? 183.5 : 0.0;
    player.position = row == Row::Playing ? 60.0 : 0.0;
    if (row == Row::Unplayable) player.state = MediaPlayer::PlayState::Stopped;
    player.fireStatus();
    player.calls.clear();
  }
  qlonglong position() { return playerProperty("Position").toLongLong(); }
  std::string firstRow() const { return drive + "/a.mp3"; }
  std::string secondRow() const { return drive + "/b.mp3"; }
};

TEST_F(MprisValuesTest, VolumeMovesTheSliderWhileNothingPlays) {
  ASSERT_TRUE(player.fileName().empty());
  setPlayerProperty("Volume", 0.3);
  EXPECT_DOUBLE_EQ(player.level, 0.3);
  EXPECT_EQ(control<QSlider>("volume")->value(), 30);
}

TEST_F(MprisValuesTest, VolumeTakesOnlyALevelFromNoneToFull) {
  struct Case {
    double sent;
    double level;  // what the player is left at, from 0.5
  };
  const Case cases[] = {{0.25, 0.25},     {0.0, 0.0},        {1.0, 1.0}, {kNaN, 0.5},
                        {kInfinity, 0.5}, {-kInfinity, 0.5},  // no level: passed over
                        {-0.5, 0.0},      {-1e308, 0.0},     {2.0, 1.0}, {1e308, 1.0}};
  for (const Row row : {Row::Playing, Row::Unplayable}) {
    for (const Case& c : cases) {
      load(row);
      player.level = 0.5;
      setPlayerProperty("Volume", c.sent);
      EXPECT_EQ(player.level, c.level) << c.sent << " " << describe(row);
      EXPECT_EQ(playerProperty("Volume").toDouble(), c.level) << c.sent << " " << describe(row);
    }
  }
}

TEST_F(MprisValuesTest, SeekStaysInsideTheFileAndPastItsEndGoesOn) {
  struct Case {
    qlonglong offset;
    qlonglong position;  // where a playing row is left, in microseconds; -1: on to the next row
  };
  const Case cases[] = {{30'000'000, 90'000'000},
                        {0, 60'000'000},
                        {-61'000'000, 0},
                        {123'000'000, 183'000'000},
                        {123'500'000, -1},  // to the very end
                        {kMost, -1},
                        {kLeast, 0},
                        {1'000'000'000'000'000, -1},
                        {-1'000'000'000'000'000, 0}};
  for (const Case& c : cases) {
    load(Row::Playing);
    call("Seek", {QVariant::fromValue(c.offset)});
    if (c.position < 0) {
      EXPECT_EQ(player.fileName(), secondRow()) << c.offset;
      EXPECT_EQ(position(), 0) << c.offset;
    } else {
      EXPECT_EQ(player.fileName(), firstRow()) << c.offset;
      EXPECT_EQ(position(), c.position) << c.offset;
    }
    // A file that could not be opened has no length to seek in: nothing moves.
    load(Row::Unplayable);
    call("Seek", {QVariant::fromValue(c.offset)});
    EXPECT_EQ(player.calls, Rows{}) << c.offset;
    EXPECT_EQ(player.fileName(), firstRow()) << c.offset;
    EXPECT_EQ(position(), 0) << c.offset;
  }
  EXPECT_FALSE(playerProperty("CanSeek").toBool());
  load(Row::Playing);
  EXPECT_TRUE(playerProperty("CanSeek").toBool());
}

TEST_F(MprisValuesTest, SetPositionTakesOnlyAPlaceInsideTheFile) {
  const QDBusObjectPath firstTrack(QStringLiteral("/io/github/ravnel/Player/track/0"));
  struct Case {
    qlonglong to;
    bool taken;
  };
  const Case cases[] = {
      {0, true},   {30'000'000, true},   {183'500'000, true},  // the very end
      {-1, false}, {183'500'001, false}, {kMost, false},      {kLeast, false}, {1'000'000'000'000'000, false}};
  for (const Case& c : cases) {
    for (const Row row : {Row::Playing, Row::Unplayable}) {
      load(row);
      call("SetPosition", {QVariant::fromValue(firstTrack), QVariant::fromValue(c.to)});
      const bool taken = row == Row::Playing && c.taken;
      EXPECT_EQ(position(), taken ? c.to : row == Row::Playing ? 60'000'000 : 0) << c.to << " " << describe(row);
      EXPECT_EQ(player.calls.size(), taken ? 1u : 0u) << c.to << " " << describe(row);
    }
  }
  load(Row::Playing);
  call("SetPosition", {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/io/github/ravnel/Player/track/1"))),
                       QVariant::fromValue(qlonglong{0})});
  EXPECT_EQ(player.calls, Rows{});  // another track's id: not this file
}

TEST_F(MprisValuesTest, PositionAndLengthAreNeverOutOfRange) {
  struct Case {
    double seconds;
    qlonglong microseconds;
  };
  const Case cases[] = {{12.5, 12'500'000}, {-3.0, 0}, {kNaN, 0}, {-kInfinity, 0}, {kInfinity, kMost}, {1e300, kMost}};
  for (const Case& c : cases) {
    load(Row::Playing);
    player.position = c.seconds;
    player.length = c.seconds;
    EXPECT_EQ(position(), c.microseconds) << c.seconds;
    const QVariantMap metadata = qdbus_cast<QVariantMap>(playerProperty("Metadata"));
    if (c.microseconds > 0)
      EXPECT_EQ(metadata.value("mpris:length").toLongLong(), c.microseconds) << c.seconds;
    else
      EXPECT_FALSE(metadata.contains("mpris:length")) << c.seconds;
  }
}

// --- The status line ---------------------------------------------------------------------------

TEST_F(MprisTest, AFileThatOpensReplacesTheErrorOfOneBeforeIt) {
  QLabel* status = form->findChild<QLabel*>("status");
  call("Play");
  player.fireStatus();
  ASSERT_EQ(status->toolTip().toStdString(), "Playing");

  call("OpenUri", {QUrl::fromLocalFile(QString::fromStdString(drive + "/missing.mp3")).toString()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->toolTip() == "Cannot open missing.mp3: no such file"; }, 5000));
  const std::string good = std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3";
  call("OpenUri", {QUrl::fromLocalFile(QString::fromStdString(good)).toString()});
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.fileName() == good; }, 5000));
  player.fireStatus();  // the player reports the file it now plays
  EXPECT_EQ(status->toolTip().toStdString(), "Playing");

  // Files given together: what was refused stays up while the rest plays.
  form->openFiles({drive + "/gone.mp3", good});
  player.fireStatus();
  EXPECT_EQ(status->toolTip().toStdString(), "Cannot open gone.mp3: no such file");
}

TEST_F(MprisTest, SecondPlayerCannotTakeTheName) {
  WindowMediaControls otherControls(*form);
  MprisService other(otherControls, QStringLiteral("io.github.ravnel.Player"), *clientBus);
  EXPECT_FALSE(other.registerService());
}

TEST_F(MprisTest, OpenUriRefusesANulAndOtherHostsAndTakesLocalhost) {
  const std::string good = std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3";
  QLabel* status = form->findChild<QLabel*>("status");
  const QString withNul = QString::fromStdString("file://" + good + "%00.txt");
  call("OpenUri", {withNul});
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->toolTip().contains("NUL"); }, 5000));
  EXPECT_EQ(status->toolTip(), "Cannot open " + withNul + ": the name holds a NUL byte, which no file name can");
  call("OpenUri", {QStringLiteral("file://server/music/a.mp3")});
  ASSERT_TRUE(QTest::qWaitFor([&] { return status->toolTip().contains("server"); }, 5000));
  EXPECT_EQ(status->toolTip(),
            "Cannot open file://server/music/a.mp3: files on other computers cannot be played (host server)");
  EXPECT_EQ(form->playlist().List9.count(), 3);  // nothing added for either
  call("OpenUri", {QString::fromStdString("file://localhost" + good)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.fileName() == good; }, 5000));
  EXPECT_EQ(form->playlist().List9.count(), 4);
}

TEST_F(MprisTest, LoopStatusIsThePlaylistAndShuffleIsOffAndBothRefuseChanges) {
  ChangeRecorder recorder;
  ASSERT_TRUE(clientBus->connect(kMprisService, kMprisPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 &recorder, SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
  EXPECT_EQ(playerProperty("LoopStatus").toString(), "Playlist");  // after the last row, the first
  EXPECT_EQ(playerProperty("Shuffle").toBool(), false);
  setPlayerProperty("LoopStatus", QStringLiteral("None"));
  setPlayerProperty("Shuffle", true);
  EXPECT_EQ(playerProperty("LoopStatus").toString(), "Playlist");
  EXPECT_EQ(playerProperty("Shuffle").toBool(), false);
  // The desktop is told the values stand, so its controls do not show the change it asked for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.changes.size() >= 2; }, 5000));
  EXPECT_EQ(recorder.changes[0].value("LoopStatus").toString(), "Playlist");
  EXPECT_EQ(recorder.changes[1].value("Shuffle").toBool(), false);
  setPlayerProperty("LoopStatus", QStringLiteral("Playlist"));  // what it is already: nothing to say
  // Signals arrive in the order they were sent: once the answer to a later refusal is in, anything
  // the first call said would be in too.
  setPlayerProperty("Shuffle", true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.changes.size() >= 3; }, 5000));
  EXPECT_EQ(recorder.changes.size(), 3u);
  EXPECT_EQ(recorder.changes[2].keys(), QStringList{"Shuffle"});
}

}  // namespace
}  // namespace ravnel::testing

#include "mpris_test.moc"
