// Opens the player's real windows, drives them as a user would and saves pictures of them:
//   ravnel-screenshot-driver [--dark] OUT_DIR SUFFIX NAME...
// saves OUT_DIR/splash<SUFFIX>.png, presses "OK >>", runs "Add Files" on the home folder, types each
// NAME into the search box followed by Enter, selects the first playlist row and saves
// OUT_DIR/main-window<SUFFIX>.png. With --dark the program runs on a dark theme's palette.
// tools/screenshots runs it under Xvfb on a generated home folder.
#include "app/form1.h"
#include "app/frm_splash.h"
#include "app/dark_palette.h"
#include "app/start_up.h"
#include "platform/qt/message_boxes.h"
#include "platform/qt/mounted_drives.h"
#include "platform/audio/audio_engine.h"
#include "platform/disk/disk_directory_reader.h"
#include "platform/disk/disk_folder_lister.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ravnel {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "ravnel-screenshot-driver: %s\n", what);
  std::exit(1);
}

template <typename W = QWidget>
W* control(QWidget* window, const char* name) {
  W* widget = window->findChild<W*>(QString::fromLatin1(name));
  if (!widget) fail(name);
  return widget;
}

// Lets the window paint and the X server catch up, then takes the window's own pixels.
void save(QWidget* window, const QString& path) {
  if (!QTest::qWaitForWindowExposed(window)) fail("a window never appeared");
  QTest::qWait(300);
  const QPixmap shot = window->screen()->grabWindow(window->winId());
  if (shot.isNull() || !shot.save(path)) fail(qPrintable(QStringLiteral("cannot write ") + path));
  std::printf("%s: %dx%d\n", qPrintable(path), shot.width(), shot.height());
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
  if (argc > 1 && std::strcmp(argv[1], "--dark") == 0) {
    QApplication::setPalette(testing::darkPalette());
    --argc;
    ++argv;
  }
  if (argc < 3) fail("usage: ravnel-screenshot-driver [--dark] OUT_DIR SUFFIX NAME...");
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString suffix = QString::fromLocal8Bit(argv[2]);
  setUpApplication();
  // A message box or a walk that hangs would stop the run for good; give up instead.
  QTimer::singleShot(120000, [] { fail("timed out"); });

  PlayerServices services(app);  // the collaborators the program gives its window

  QTimer::singleShot(0, [&] {
    frmSplash* splash = nullptr;
    if (!QTest::qWaitFor([&] { return (splash = shownSplash()) != nullptr; })) fail("no splash window");
    if (!QTest::qWaitForWindowActive(splash)) fail("the splash window never took the keyboard");
    save(splash, out + QStringLiteral("/splash%1.png").arg(suffix));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  std::unique_ptr<Form1> window;
  const bool onward = openThroughSplash([&] {
    window = std::make_unique<Form1>(services.collaborators());
    window->show();
  });
  if (!onward) fail("the splash window closed without OK");
  window->activateWindow();  // Xvfb runs no window manager to hand it the focus
  if (!QTest::qWaitForWindowActive(window.get())) fail("the main window never took the keyboard");

  QSignalSpy scanned(window.get(), &Form1::scanFinished);
  QTest::mouseClick(control(window.get(), "Command4"), Qt::LeftButton);
  if (!scanned.wait(60000)) fail("the walk did not finish");

  auto* edit = control<QLineEdit>(window.get(), "Combo1Edit");
  for (int i = 3; i < argc; ++i) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromLocal8Bit(argv[i]));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  auto* playlist = control<QListView>(window.get(), "List9");
  if (playlist->model()->rowCount() != argc - 3) fail("not every name reached the playlist");
  QTest::mouseClick(playlist->viewport(), Qt::LeftButton, {},
                    playlist->visualRect(playlist->model()->index(0, 0)).center());
  save(window.get(), out + QStringLiteral("/main-window%1.png").arg(suffix));
  return 0;
}
