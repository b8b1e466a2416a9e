#pragma once
// The program's own pictures, drawn at the screen's pixel ratio so they stay crisp when scaled.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <initializer_list>

namespace ravnel {

enum class Picture { Play, Pause, Stop };

// The navy of our pictures where the window is light enough for it.
inline const QColor kPictureNavy{0x1f, 0x3a, 0x68};
QPixmap drawPicture(Picture picture, QSize logicalSize, qreal pixelRatio, const QColor& colour = kPictureNavy);
QPixmap drawBanner(QSize logicalSize, qreal pixelRatio);

// The application icon, square, at the given size in pixels. It draws no text, so it needs no
// running application and the icon files can be made from it by a plain program.
QImage drawAppIcon(int pixels);
// The icon sizes a desktop theme usually asks for.
constexpr std::initializer_list<int> kAppIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
QIcon appIcon();

}  // namespace ravnel
