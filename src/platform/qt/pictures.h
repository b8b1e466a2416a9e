#pragma once
// The program's own pictures, drawn at the screen's pixel ratio so they stay crisp when scaled.
#include <QPixmap>
#include <QSize>

namespace ravnel {

enum class Picture { Play, Pause, Stop };

QPixmap drawPicture(Picture picture, QSize logicalSize, qreal pixelRatio);
QPixmap drawBanner(QSize logicalSize, qreal pixelRatio);

}  // namespace ravnel
