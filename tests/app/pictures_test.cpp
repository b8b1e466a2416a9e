// Our own pictures: the application icon and the transport pictures.
#include "platform/qt/pictures.h"

#include <QImage>

#include <gtest/gtest.h>

namespace ravnel::testing {
namespace {

TEST(AppIcon, HasEverySizeAndIsOurTile) {
  const QIcon icon = appIcon();
  ASSERT_FALSE(icon.isNull());
  for (const int pixels : kAppIconSizes) {
    EXPECT_TRUE(icon.availableSizes().contains(QSize(pixels, pixels))) << pixels;
    const QImage image = drawAppIcon(pixels);
    ASSERT_EQ(image.size(), QSize(pixels, pixels));
    // An opaque tile with clear rounded corners, and the white play mark in it.
    EXPECT_EQ(qAlpha(image.pixel(pixels / 2, pixels - 1 - pixels / 16)), 255) << pixels;
    EXPECT_LT(qAlpha(image.pixel(0, 0)), 128) << pixels;
    EXPECT_EQ(image.pixelColor(pixels * 45 / 100, pixels * 36 / 100), QColor(Qt::white)) << pixels;
  }
}

TEST(TransportPictures, StraightEdgesFallOnWholePixelsAtEveryScale) {
  for (const qreal ratio : {1.0, 1.5, 2.0}) {
    for (const auto& [picture, size] : {std::pair{Picture::Pause, QSize(9, 10)}, {Picture::Stop, QSize(9, 9)}}) {
      const QImage image = drawPicture(picture, size, ratio).toImage();
      int opaque = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const int alpha = qAlpha(image.pixel(x, y));
          ASSERT_TRUE(alpha == 0 || alpha == 255) << "blurred edge at " << x << "," << y << " ratio " << ratio;
          opaque += alpha == 255;
        }
      EXPECT_GT(opaque, image.width() * image.height() / 3) << ratio;
    }
  }
}

}  // namespace
}  // namespace ravnel::testing
