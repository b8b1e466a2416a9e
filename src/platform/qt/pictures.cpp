#include "platform/qt/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ravnel {
namespace {

QPixmap canvas(QSize logicalSize, qreal pixelRatio) {
  QPixmap pixmap(logicalSize * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QPixmap drawPicture(Picture picture, QSize size, qreal pixelRatio) {
  QPixmap pixmap = canvas(size, pixelRatio);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1f, 0x3a, 0x68));
  const qreal w = size.width(), h = size.height();
  switch (picture) {
    case Picture::Play: {
      QPainterPath path;
      path.moveTo(w * 0.18, h * 0.1);
      path.lineTo(w * 0.9, h * 0.5);
      path.lineTo(w * 0.18, h * 0.9);
      path.closeSubpath();
      painter.drawPath(path);
      break;
    }
    case Picture::Pause:
      painter.drawRect(QRectF(w * 0.15, h * 0.12, w * 0.26, h * 0.76));
      painter.drawRect(QRectF(w * 0.59, h * 0.12, w * 0.26, h * 0.76));
      break;
    case Picture::Stop:
      painter.drawRect(QRectF(w * 0.14, h * 0.14, w * 0.72, h * 0.72));
      break;
  }
  return pixmap;
}

QPixmap drawBanner(QSize size, qreal pixelRatio) {
  QPixmap pixmap = canvas(size, pixelRatio);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0.0, QColor(0x14, 0x24, 0x4a));
  sky.setColorAt(1.0, QColor(0x3c, 0x6e, 0xb4));
  painter.fillRect(QRect(QPoint(0, 0), size), sky);
  // A few rising bars, like a level meter.
  painter.setPen(Qt::NoPen);
  const int bars = 5;
  const qreal barWidth = size.width() / (bars * 2.0 + 1);
  for (int i = 0; i < bars; ++i) {
    const qreal height = size.height() * (0.10 + 0.05 * ((i * 3) % bars));
    painter.setBrush(QColor(0xf2, 0xb1, 0x34, 200));
    painter.drawRect(QRectF(barWidth * (1 + 2 * i), size.height() - height - 6, barWidth, height));
  }
  // The product name, read from bottom to top.
  painter.translate(size.width() / 2.0, size.height() / 2.0 - 10);
  painter.rotate(-90);
  QFont font(QStringLiteral("Times New Roman"));
  font.setBold(true);
  font.setPixelSize(qMax(10, size.width() / 3));
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(-size.height() / 2.0, -size.width() / 2.0, size.height(), size.width()), Qt::AlignCenter,
                   QStringLiteral("Ravnel Player"));
  return pixmap;
}

// A rounded tile in the banner's blues with its amber level bars, and a white play triangle.
QImage drawAppIcon(int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = pixels;
  const qreal margin = pixels <= 24 ? 0.5 : s / 32.0;
  const QRectF tile(margin, margin, s - 2 * margin, s - 2 * margin);
  QLinearGradient sky(0, 0, 0, s);
  sky.setColorAt(0.0, QColor(0x14, 0x24, 0x4a));
  sky.setColorAt(1.0, QColor(0x3c, 0x6e, 0xb4));
  painter.setPen(Qt::NoPen);
  painter.setBrush(sky);
  painter.drawRoundedRect(tile, s * 0.18, s * 0.18);

  // Bars on whole pixels so that the small sizes stay sharp.
  const int bars = pixels < 32 ? 3 : 4;
  const qreal left = tile.left() + s * 0.16, right = tile.right() - s * 0.16;
  const qreal pitch = (right - left) / bars;
  const qreal barWidth = std::max<qreal>(1.0, std::round(pitch * 0.62));
  const qreal floor = std::round(tile.bottom() - s * 0.14);
  const qreal heights[] = {0.16, 0.24, 0.11, 0.20};
  painter.setBrush(QColor(0xf2, 0xb1, 0x34));
  for (int i = 0; i < bars; ++i) {
    const qreal x = std::round(left + pitch * i + (pitch - barWidth) / 2);
    const qreal height = std::max<qreal>(2.0, std::round(s * heights[i]));
    painter.drawRect(QRectF(x, floor - height, barWidth, height));
  }

  QPainterPath play;
  play.moveTo(s * 0.34, s * 0.14);
  play.lineTo(s * 0.74, s * 0.36);
  play.lineTo(s * 0.34, s * 0.58);
  play.closeSubpath();
  painter.setBrush(Qt::white);
  painter.drawPath(play);
  return image;
}

QIcon appIcon() {
  QIcon icon;
  for (const int pixels : kAppIconSizes) icon.addPixmap(QPixmap::fromImage(drawAppIcon(pixels)));
  return icon;
}

}  // namespace ravnel
