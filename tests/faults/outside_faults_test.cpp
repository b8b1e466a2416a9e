// A share that stops answering while the player is handed its files, or lists one of its folders:
// the window answers, the second start ends at once, and the process still ends within a second.
// Each exit is timed in a process of its own: the real player, or this binary run as a child.
#include "app/form_fixture.h"
#include "platform/qt/mpris_service.h"
#include "app/window_media_controls.h"
#include "support/delay_fs_mount.h"
#include "support/longest_wait.h"
#include "support/private_bus.h"
#include "text/file_url.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace ravnel::testing {
namespace {

class HungShareCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = DelayFsMount::unavailable(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir + "/source/a");
    fs::create_directories(dir + "/share");
    fs::create_directories(dir + "/local");
    const std::string tone = std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3";
    fs::copy_file(tone, dir + "/source/a/remote.mp3");
    fs::copy_file(tone, dir + "/local/local.mp3");
    mount = std::make_unique<DelayFsMount>(dir + "/source", dir + "/share");
    ASSERT_TRUE(mount->ok()) << mount->error();
  }
  void TearDown() override {
    for (auto& process : processes) {
      if (process->state() == QProcess::Running && process->processId() > 0) process->kill();
      process->waitForFinished(5000);
    }
    processes.clear();
    mount.reset();
  }
  QProcess& start(const QString& program, const QStringList& arguments, const QProcessEnvironment& extra = {}) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("SDL_AUDIODRIVER", "dummy");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir + "/config"));
    environment.insert(extra);
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(dir));
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted(5000));
    processes.push_back(std::move(process));
    return *processes.back();
  }
  // Waits for a line from the process; false at its end or after limitMs.
  static bool waitForLine(QProcess& process, const QByteArray& line, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    QByteArray seen;
    while (clock.elapsed() < limitMs) {
      if (process.canReadLine() || process.waitForReadyRead(100)) {
        while (process.canReadLine())
          if (process.readLine().trimmed() == line) return true;
      }
      if (process.state() != QProcess::Running) return false;
    }
    return false;
  }

  TempTree tree{"share-faults"};
  const std::string dir = tree.root();
  std::unique_ptr<DelayFsMount> mount;
  std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(HungShareCalls, ASecondStartWithAFileOnAHungShareEndsAtOnceAndThePlayerStillQuitsInASecond) {
  PrivateBus privateBus;
  if (!privateBus.start()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
  QProcessEnvironment onBus;
  onBus.insert("DBUS_SESSION_BUS_ADDRESS", privateBus.address());
  QDBusConnection bus = QDBusConnection::connectToBus(privateBus.address(), "ravnel-share-faults");
  ASSERT_TRUE(bus.isConnected());
  const auto call = [&](const char* interface, const char* method) {
    return bus.call(QDBusMessage::createMethodCall(kMprisService, kMprisPath, QString::fromLatin1(interface),
                                                   QString::fromLatin1(method)),
                    QDBus::Block, 2000);
  };

  QProcess& first = start(QStringLiteral(RAVNEL_PLAYER), {"local/local.mp3"}, onBus);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.interface()->isServiceRegistered(kMprisService).value(); }, 15000));

  mount->hang();
  QElapsedTimer clock;
  clock.start();
  QProcess& second = start(QStringLiteral(RAVNEL_PLAYER), {QString::fromStdString(dir + "/share/a/remote.mp3")}, onBus);
  // It ends while the share still hangs: it never waits on it (the bound only catches a start that does).
  ASSERT_TRUE(second.waitForFinished(8000)) << "the second start waited on the hung share";
  const qint64 handedOver = clock.elapsed();
  EXPECT_EQ(second.exitCode(), 0);
  std::printf("the second start ended %lld ms after it began, the share hung\n", static_cast<long long>(handedOver));

  // The running player checks the file where it may hang, and answers meanwhile.
  ASSERT_TRUE(mount->awaitHeldRequest()) << "the running player never asked the share";
  clock.restart();
  EXPECT_EQ(call("org.freedesktop.DBus.Peer", "Ping").type(), QDBusMessage::ReplyMessage);
  std::printf("the running player answered in %lld ms while the check hung\n", static_cast<long long>(clock.elapsed()));

  clock.restart();
  call("org.mpris.MediaPlayer2", "Quit");
  ASSERT_TRUE(first.waitForFinished(8000)) << "Quit waited on the hung share";
  const qint64 exited = clock.elapsed();
  EXPECT_LT(exited, 3000);  // generous: it is a second at most when the machine is not busy
  std::printf("the player ended %lld ms after Quit, the share hung\n", static_cast<long long>(exited));
  QDBusConnection::disconnectFromBus("ravnel-share-faults");
}

// The child's half of the next test, run only in a child (RAVNEL_SHARE_CHILD names the share): adds
// the share's folder "a" to the playlist, says "hang" and waits until the share hangs, adds it
// again, waits for the status line to say the folder is not answering, says "closing" and ends.
class ListingChild : public FormTest {};

TEST_F(ListingChild, AddsAFolderOfTheShareAndEnds) {
  const char* share = std::getenv("RAVNEL_SHARE_CHILD");
  if (!share) GTEST_SKIP() << "run by HungShareCalls as a child";
  drives.list = {Drive{"share", share, true}};
  open();
  scanWith("Command5");
  ASSERT_EQ(form->Combo1State().rows.rows(), (std::vector<std::string>{"a"}));
  std::cout << "hang" << std::endl;
  std::string line;
  std::getline(std::cin, line);
  auto* edit = control<QLineEdit>("Combo1Edit");
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("a"));
  QTest::mouseClick(control("Command2"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return control<QLabel>("status")->toolTip().contains(QStringLiteral("has not answered")); }, 8000));
  std::cout << "closing" << std::endl;
  form->close();
  form.reset();
}

TEST_F(HungShareCalls, AProcessWhoseFolderListingHangsStillEndsInASecond) {
  QProcessEnvironment child;
  child.insert("RAVNEL_SHARE_CHILD", QString::fromStdString(dir + "/share"));
  QProcess& process =
      start(QStringLiteral("/proc/self/exe"), {"--gtest_filter=ListingChild.AddsAFolderOfTheShareAndEnds"}, child);
  ASSERT_TRUE(waitForLine(process, "hang", 20000)) << process.readAllStandardError().toStdString();
  mount->hang();
  process.write("go\n");
  ASSERT_TRUE(waitForLine(process, "closing", 10000)) << "the window did not say the folder is not answering";
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(process.waitForFinished(8000)) << "the process waited on the hung share to end";
  const qint64 exited = clock.elapsed();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString();
  EXPECT_LT(exited, 3000);  // generous: it is a second at most when the machine is not busy
  std::printf("the process ended %lld ms after its window closed, the listing hung\n", static_cast<long long>(exited));
}

class HugeNameFaults : public FormTest {};

TEST_F(HugeNameFaults, AStringOfThirtyMegabytesNeverHoldsTheWindow) {
  Form1& window = open();
  WindowMediaControls controls(window);
  const QString huge = QStringLiteral("/") + QString(30 << 20, QLatin1Char('n')) + QStringLiteral(".mp3");
  const LongestWait wait;
  controls.openUris({huge});
  ASSERT_TRUE(QTest::qWaitFor([&] { return control<QLabel>("status")->toolTip().contains("too long"); }, 20000));
  // What the window lays out is bounded, whatever it was given: the status line and its tool tip.
  EXPECT_LT(control<QLabel>("status")->toolTip().size(), 400);
  EXPECT_LT(control<QLabel>("status")->text().size(), 400);
  EXPECT_EQ(window.playlist().count(), 0);
  std::printf("the window's longest wait over a 30 MB name: %lld ms\n", static_cast<long long>(wait.ms()));
}

// Files on a share that stops answering, dropped on the window or handed in: the window goes on, a
// file whose check is slow goes in at once, and what it then proves to be is said when it answers.
class HungShareDrops : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    if (const std::string why = DelayFsMount::unavailable(); !why.empty()) GTEST_SKIP() << why;
    fs::create_directories(base + "/source/a");
    fs::create_directories(base + "/share");
    const std::string tone = std::string(RAVNEL_FIXTURES) + "/tone-440-stereo-44k-cbr.mp3";
    fs::copy_file(tone, base + "/source/a/remote.mp3");
    std::ofstream(base + "/source/a/bad.mp3") << "not audio at all";
    DelayFsMount::Settings settings;
    settings.directIo = true;  // every read reaches the share: a hang is felt at once
    mount = std::make_unique<DelayFsMount>(base + "/source", base + "/share", settings);
    ASSERT_TRUE(mount->ok()) << mount->error();
    share = base + "/share";
  }
  void TearDown() override {
    form.reset();
    mount.reset();
    FormTest::TearDown();
  }
  std::string status() { return control<QLabel>("status")->toolTip().toStdString(); }
  std::unique_ptr<DelayFsMount> mount;
  std::string share;
};

TEST_F(HungShareDrops, ADropFromAHungShareCostsTheWindowNothingAndComesInWhenTheShareAnswers) {
  Form1& window = open();
  ASSERT_TRUE(mount->hang());
  QMimeData drag;
  drag.setData(QStringLiteral("text/uri-list"),
               QByteArray::fromStdString(fileUrlFromPath(share + "/a") + "\r\n" +
                                         fileUrlFromPath(share + "/a/remote.mp3") + "\r\n"));
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &enter);  // a window that looked at the share would stay in here
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &drop);
  ASSERT_TRUE(mount->awaitHeldRequest());
  // The window's own timers run on while the batch waits in the share, and say what is true.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return status() == "Cannot open a: the file has not answered for 3 seconds"; }, 20000))
      << status();
  EXPECT_EQ(window.playlist().count(), 0);
  ASSERT_TRUE(mount->answerAgain());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->outsidePending() == 0; }, 20000));
  EXPECT_EQ(window.playlist().Path1.rows(),
            (std::vector<std::string>{share + "/a/remote.mp3", share + "/a/remote.mp3"}))
      << status();
  EXPECT_EQ(status(), "Cannot open bad.mp3: not an MP3 file");
}

TEST_F(HungShareDrops, EscStopsAFolderStillBeingReadAndNothingIsCountedAsFull) {
  Form1& window = open();
  ASSERT_TRUE(mount->hang());
  window.openOutside({QString::fromStdString(fileUrlFromPath(share + "/a")),
                      QString::fromStdString(fileUrlFromPath(share + "/a/remote.mp3"))});
  ASSERT_TRUE(mount->awaitHeldRequest());
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_Escape);
  ASSERT_TRUE(mount->answerAgain());
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->outsidePending() == 0; }, 20000));
  EXPECT_EQ(window.playlist().count(), 0);
  EXPECT_EQ(status().find("not added"), std::string::npos) << status();
}

TEST_F(HungShareDrops, AFileWhoseCheckIsSlowGoesInAtOnceAndIsNamedOnlyIfItProvesUnplayable) {
  Form1& window = open();
  ASSERT_TRUE(mount->hang());
  window.openOutside({QString::fromStdString(fileUrlFromPath(share + "/a/remote.mp3")),
                      QString::fromStdString(fileUrlFromPath(share + "/a/bad.mp3"))});
  // Not refused for being slow: both rows come while the share still hangs, and the first plays.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.playlist().count() == 2; }, 20000));
  EXPECT_EQ(player.fileName(), share + "/a/remote.mp3");
  EXPECT_EQ(status().find("stopped"), std::string::npos) << status();
  ASSERT_TRUE(mount->answerAgain());
  ASSERT_TRUE(QTest::qWaitFor([&] { return status() == "Cannot open bad.mp3: not an MP3 file"; }, 20000)) << status();
  EXPECT_EQ(window.playlist().count(), 2);  // the row stays, to be skipped when its turn comes
}

}  // namespace
}  // namespace ravnel::testing
