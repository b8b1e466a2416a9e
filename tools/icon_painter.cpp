// Writes the application icon as PNG files in a hicolor icon theme tree:
//   ravnel-icon-painter DIR ID   makes DIR/<N>x<N>/apps/ID.png for every usual size, e.g.
//   build/tools/ravnel-icon-painter data/icons/hicolor io.github.ravnel.Player
// The committed files under data/icons/hicolor come from here; run it again after changing the drawing.
#include "platform/qt/pictures.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ICON_THEME_DIR APP_ID\n", argv[0]);
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  const QString id = QString::fromLocal8Bit(argv[2]);
  for (const int pixels : ravnel::kAppIconSizes) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(pixels);
    const QString file = QStringLiteral("%1/%2.png").arg(folder, id);
    if (!QDir().mkpath(folder) || !ravnel::drawAppIcon(pixels).save(file)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
