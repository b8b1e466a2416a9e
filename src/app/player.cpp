#include "app/player.h"

#include "app/form1.h"
#include "app/frm_splash.h"
#include "app/start_up.h"
#include "app/window_media_controls.h"
#include "platform/qt/mpris_service.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ravnel {
namespace {

const char* const kNoDisplay = "Ravnel Player needs a graphical session (X11 or Wayland), and none could be reached.";

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Qt gives up with a fatal message when its window system cannot start; say it in our words
// and end normally instead of aborting.
void fatalStartupHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n(%s)\n", kNoDisplay, qPrintable(message));
    std::_Exit(1);
  }
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Files named on the command line (paths or file: URLs, as a file manager passes them).
std::vector<std::string> filesFrom(const QStringList& arguments) {
  std::vector<std::string> files;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    const QUrl url(argument);
    const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
    files.push_back(QFileInfo(path).absoluteFilePath().toStdString());
  }
  return files;
}

}  // namespace

bool hasGraphicalSession() { return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM"); }

int runPlayer(int argc, char** argv) {
  if (!hasGraphicalSession()) {
    std::fprintf(stderr, "%s\n", kNoDisplay);
    return 1;
  }
  const QtMessageHandler previous = qInstallMessageHandler(fatalStartupHandler);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous);
  setUpApplication();

  const std::vector<std::string> files = filesFrom(QApplication::arguments());
  if (!files.empty()) {
    // A player already running takes the files into its playlist.
    QStringList uris;
    for (const std::string& file : files) uris << QUrl::fromLocalFile(QString::fromStdString(file)).toString();
    if (openInRunningPlayer(QDBusConnection::sessionBus(), uris)) return 0;
  }

  PlayerServices services(app);
  // The main window exists only once the user has gone on from the splash window; files opened
  // from a file manager go straight to it.
  std::unique_ptr<Form1> window;
  const auto openWindow = [&] {
    window = std::make_unique<Form1>(services.collaborators());
    window->show();
    window->activateWindow();
  };
  if (!files.empty())
    openWindow();
  else if (!openThroughSplash(openWindow))
    return 0;  // the splash was closed: end without the main window

  WindowMediaControls controls(*window);
  MprisService mpris(controls, QStringLiteral(RAVNEL_APP_ID), QDBusConnection::sessionBus());
  mpris.registerService();  // without a session bus the player simply has no media keys
  QObject::connect(window.get(), &Form1::playerChanged, &mpris, &MprisService::notifyChanged);

  if (!files.empty()) window->openFiles(files);
  return app.exec();
}

}  // namespace ravnel
