/*
 * Paints the control pictures, the banner and the application icon in code, placing shapes mostly
 * by shares of the surface so that one recipe serves many sizes. drawPicture and drawBanner start
 * from canvas(), a transparent pixmap that knows its pixel ratio; the first then works in device
 * pixels, the second in logical ones. drawAppIcon paints a QImage in its own pixels, and appIcon
 * gathers those images into one QIcon.
 */
#include "platform/qt/pictures.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ravnel {
namespace {

// A 16 by 16 picture at ratio 1.5 gets 24 by 24 device pixels, while a painter on it still counts
// 16 units a side. A new pixmap's content is undefined, so it is cleared first.
QPixmap canvas(QSize logicalSize, qreal pixelRatio) {
  QPixmap pixmap(logicalSize * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QPixmap drawPicture(Picture picture, QSize size, qreal pixelRatio, const QColor& colour) {
  QPixmap pixmap = canvas(size, pixelRatio);
  QPainter painter(&pixmap);
  // Drawn in device pixels, so the straight edges fall on whole pixels at any scale.
  painter.scale(1 / pixelRatio, 1 / pixelRatio);
  const int w = pixmap.width(), h = pixmap.height();
  auto at = [](qreal share, int length) { return static_cast<int>(std::lround(share * length)); };
  // With no pen a rectangle covers exactly its width and height; an outline would make it larger.
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  switch (picture) {
    case Picture::Play: {
      painter.setRenderHint(QPainter::Antialiasing);
      const int left = at(0.18, w), top = at(0.1, h);
      QPainterPath path;
      path.moveTo(left, top);
      path.lineTo(w * 0.9, h * 0.5);
      path.lineTo(left, h - top);
      path.closeSubpath();
      painter.drawPath(path);
      break;
    }
    case Picture::Pause: {
      // At 24 by 24 the margin is 3 and the bars are 7 wide, from x 3 and x 14, which leaves 4
      // pixels between them.
      const int margin = at(0.14, w), bar = std::max(1, at(0.28, w)), top = at(0.12, h);
      painter.drawRect(QRect(margin, top, bar, h - 2 * top));
      painter.drawRect(QRect(w - margin - bar, top, bar, h - 2 * top));
      break;
    }
    case Picture::Stop: {
      const int left = at(0.14, w), top = at(0.14, h);
      painter.drawRect(QRect(left, top, w - 2 * left, h - 2 * top));
      break;
    }
  }
  return pixmap;
}

QPixmap drawBanner(QSize size, qreal pixelRatio) {
  QPixmap pixmap = canvas(size, pixelRatio);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const qreal w = size.width(), h = size.height();
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0.0, QColor(0x14, 0x24, 0x4a));
  sky.setColorAt(1.0, QColor(0x3c, 0x6e, 0xb4));
  painter.fillRect(QRect(QPoint(0, 0), size), sky);

  // A few level bars along the foot, kept clear of the name above them.
  const qreal barZone = h * 0.22, margin = std::max<qreal>(4.0, w / 12);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xf2, 0xb1, 0x34, 220));
  const int bars = 5;
  const qreal pitch = (w - 2 * margin) / bars;
  const qreal heights[] = {0.45, 0.8, 0.3, 1.0, 0.6};
  for (int i = 0; i < bars; ++i) {
    // For a banner of 60 by 300, barZone is 66 and margin 5, so the tallest bar is 61 high and
    // just reaches the zone's top at y 234.
    const qreal height = std::round((barZone - margin) * heights[i]);
    painter.drawRect(
        QRectF(std::round(margin + pitch * i + pitch * 0.2), h - margin - height, std::round(pitch * 0.6), height));
  }

  // The product name, read from bottom to top, as large as the strip above the bars allows.
  const QString name = QStringLiteral("Ravnel Player");
  const QRectF strip(0, 0, h - barZone - 2 * margin, w);  // in the turned coordinates: x runs up the banner
  QFont font(QStringLiteral("Times New Roman"));
  font.setBold(true);
  font.setPixelSize(qMax(8, static_cast<int>(w / 3)));
  const qreal length = QFontMetricsF(font).horizontalAdvance(name);
  // Text length grows about in step with font size: 280 measured at 20 pixels, in a strip of 224,
  // gives 16. The size stops at 8 even if the name is then still too long.
  if (length > strip.width()) font.setPixelSize(qMax(8, static_cast<int>(font.pixelSize() * strip.width() / length)));
  // After the turn x runs up and y runs right, so the origin must be the strip's lower end: y 229
  // for 60 by 300.
  painter.translate(0, h - barZone - margin);
  painter.rotate(-90);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(strip, Qt::AlignCenter, name);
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
  // At 16 pixels the pitch is 3.29 and the width 2; rounding then puts the bars at x 4, 7 and 10.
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
  // Each size is drawn afresh, since its margin and bar count depend on it. QPixmap, unlike
  // QImage, needs a running GUI application.
  for (const int pixels : kAppIconSizes) icon.addPixmap(QPixmap::fromImage(drawAppIcon(pixels)));
  return icon;
}

}  // namespace ravnel
