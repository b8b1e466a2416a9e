#include "app/start_up.h"

#include "platform/qt/pictures.h"

#include <QApplication>

namespace ravnel {

void setUpApplication() {
  QApplication::setApplicationName(QStringLiteral("Ravnel Player"));
  QApplication::setApplicationVersion(QStringLiteral(RAVNEL_VERSION));
  // The shell finds our name and icon through the desktop entry of this id.
  QGuiApplication::setDesktopFileName(QStringLiteral(RAVNEL_APP_ID));
  QApplication::setWindowIcon(appIcon());
}

}  // namespace ravnel
