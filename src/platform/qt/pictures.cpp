#include "platform/qt/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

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

}  // namespace ravnel
