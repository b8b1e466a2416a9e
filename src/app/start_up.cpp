/*
 * Gives the Qt application its identity and puts together the services the main window works with.
 * collaborators() bundles the members of PlayerServices with a factory that makes a new directory
 * reader for each root it is called with.
 */
#include "app/start_up.h"

#include "platform/qt/pictures.h"
#include "platform/qt/post_to_thread.h"
#include "platform/disk/disk_directory_reader.h"

#include <QApplication>

namespace ravnel {

void setUpApplication() {
  QApplication::setApplicationName(QStringLiteral("Ravnel Player"));
  QApplication::setApplicationVersion(QStringLiteral(RAVNEL_VERSION));
  // The shell finds our name and icon through the desktop entry of this id.
  QGuiApplication::setDesktopFileName(QStringLiteral(RAVNEL_APP_ID));
  QApplication::setWindowIcon(appIcon());
}

// The lambda refers to app, so app must outlive it.
PlayerServices::PlayerServices(QApplication& app)
    : engine([&app](std::function<void()> closure) { postToThreadOf(&app, std::move(closure)); }) {}

Form1::Collaborators PlayerServices::collaborators() {
  return Form1::Collaborators{drives,
                              [](const std::string& root) { return std::make_unique<DiskDirectoryReader>(root); },
                              folderLister, messages, engine};
}

}  // namespace ravnel
