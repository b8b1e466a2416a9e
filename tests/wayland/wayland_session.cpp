// The program's real windows on whatever platform Qt is given, driven as a user would, saying each
// step on stdout:   ravnel-wayland-session NAME
// shows the splash and presses "OK >>", runs "Add Files" on the home folder, types NAME into the
// search box with Enter, plays the playlist's row with Enter, waits until sound goes out, then
// closes the main window and returns what the event loop returns. under_weston.sh runs it on a
// headless Wayland compositor, which has no seat: nothing can click from outside, so the clicks
// are Qt Test's, and the compositor's protocol log shows what mapped and under which app id.
#include "app/form1.h"
#include "app/frm_splash.h"
#include "app/start_up.h"
#include "playback/media_player.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

// Under LeakSanitizer: Qt 6.4's Wayland plugin never destroys its registry, nor the proxies it binds
// for the compositor's globals, nor what Mesa's EGL set up for it; nothing of ours is passed over. Those
// stacks run through libraries without frame pointers, so the slow unwinder is needed to see them.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:QtWaylandClient::QWaylandDisplay::QWaylandDisplay\n"
         "leak:QtWaylandClient::QWaylandDisplay::registry_global\n"
         "leak:QtWaylandClient::QWaylandEglClientBufferIntegration::initialize\n";
}

namespace ravnel {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "ravnel-wayland-session: %s\n", what);
  std::exit(1);
}

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

template <typename W = QWidget>
W* control(QWidget* window, const char* name) {
  W* widget = window->findChild<W*>(QString::fromLatin1(name));
  if (!widget) fail(name);
  return widget;
}

frmSplash* shownSplash() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* splash = qobject_cast<frmSplash*>(widget); splash && splash->isVisible()) return splash;
  return nullptr;
}

}  // namespace
}  // namespace ravnel

int main(int argc, char** argv) {
  using namespace ravnel;
  QApplication app(argc, argv);
  if (argc != 2) fail("usage: ravnel-wayland-session NAME");
  const QString name = QString::fromLocal8Bit(argv[1]);
  setUpApplication();
  say(QStringLiteral("platform: %1, app id: %2")
          .arg(QGuiApplication::platformName(), QGuiApplication::desktopFileName()));
  QTimer::singleShot(60000, [] { fail("timed out"); });

  PlayerServices services(app);
  QTimer::singleShot(0, [] {
    frmSplash* splash = nullptr;
    if (!QTest::qWaitFor([&] { return (splash = shownSplash()) != nullptr; })) fail("no splash window");
    if (!QTest::qWaitForWindowExposed(splash)) fail("the splash window never mapped");
    say(QStringLiteral("splash: mapped, %1x%2, title \"%3\"")
            .arg(splash->width())
            .arg(splash->height())
            .arg(splash->windowTitle()));
    QTest::mouseClick(control<QPushButton>(splash, "Command1"), Qt::LeftButton);
  });
  std::unique_ptr<Form1> window;
  const bool onward = openThroughSplash([&] {
    window = std::make_unique<Form1>(services.collaborators());
    window->show();
  });
  if (!onward) fail("the splash window closed without OK");
  if (!QTest::qWaitForWindowExposed(window.get())) fail("the main window never mapped");
  say(QStringLiteral("main window: mapped, %1x%2, title \"%3\"")
          .arg(window->width())
          .arg(window->height())
          .arg(window->windowTitle()));

  QSignalSpy scanned(window.get(), &Form1::scanFinished);
  QTest::mouseClick(control(window.get(), "Command4"), Qt::LeftButton);
  if (!scanned.wait(30000)) fail("the walk did not finish");
  auto* edit = control<QLineEdit>(window.get(), "Combo1Edit");
  QTest::keyClicks(edit, name);
  QTest::keyClick(edit, Qt::Key_Return);
  auto* playlist = control<QListView>(window.get(), "List9");
  say(QStringLiteral("add files: %1 playlist row(s)").arg(playlist->model()->rowCount()));
  if (playlist->model()->rowCount() != 1) fail("the name did not reach the playlist");

  playlist->setCurrentIndex(playlist->model()->index(0, 0));
  QTest::keyClick(playlist, Qt::Key_Return);
  MediaPlayer& player = services.engine;
  if (!QTest::qWaitFor(
          [&] { return player.playState() == MediaPlayer::PlayState::Playing && player.currentPosition() > 0.2; },
          20000))
    fail("the row did not play");
  say(QStringLiteral("play: at %1 s of %2").arg(player.currentPosition(), 0, 'f', 1).arg(name));

  // As the compositor's close button would: the window closes, the last window gone ends the loop.
  QTimer::singleShot(0, window.get(), &QWidget::close);
  const int status = QApplication::exec();
  say(QStringLiteral("closed: the event loop returned %1").arg(status));
  return status;
}
