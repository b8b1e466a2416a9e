#include "app/player.h"

#include "app/form1.h"
#include "app/frm_splash.h"
#include "app/start_up.h"
#include "platform/qt/message_boxes.h"
#include "platform/qt/storage_drives.h"
#include "platform/system/disk_directory_reader.h"
#include "platform/system/audio_engine.h"
#include "platform/system/disk_folder_lister.h"

#include <QApplication>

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

  StorageDrives drives;
  DiskFolderLister folderLister;
  ModalMessageBoxes messages;
  // The engine's notifications reach the window through the event loop, on the window's thread.
  AudioEngine engine([&app](std::function<void()> closure) {
    QMetaObject::invokeMethod(&app, std::move(closure), Qt::QueuedConnection);
  });
  // The main window exists only once the user has gone on from the splash window.
  std::unique_ptr<Form1> window;
  const bool onward = openThroughSplash([&] {
    window = std::make_unique<Form1>(Form1::Collaborators{
        drives, [](const std::string& root) { return std::make_unique<DiskDirectoryReader>(root); }, folderLister,
        messages, engine});
    window->show();
  });
  if (!onward) return 0;  // the splash was closed: end without the main window
  return app.exec();
}

}  // namespace ravnel
