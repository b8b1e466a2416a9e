// Our own pictures: the application icon and the transport pictures.
#include "dark_palette.h"
#include "platform/qt/picture_button.h"
#include "platform/qt/pictures.h"
#include "platform/qt/theme_colours.h"

#include <QImage>

#include <gtest/gtest.h>

namespace ravnel::testing {
namespace {

// Pictures are drawn into images and judged by their pixels: alpha shows where something is
// painted and whether an edge is blurred, RGB shows the colour. The later tests turn to contrast:
// a button must leave its usual navy for a readable colour on a dark window, and contrastRatio and
// readableOn must measure and mend as expected.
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
    // Multiplied before dividing, as 45 / 100 alone is 0 in whole numbers; at 16 pixels the point
    // would be (7, 5).
    EXPECT_EQ(image.pixelColor(pixels * 45 / 100, pixels * 36 / 100), QColor(Qt::white)) << pixels;
  }
}

TEST(TransportPictures, StraightEdgesFallOnWholePixelsAtEveryScale) {
  // At 1.5 a 9 by 10 picture measures 13.5 by 15, so its edges miss the pixel grid unless they are
  // rounded to it.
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
      // An empty image would pass the alpha check, so over a third must be painted.
      EXPECT_GT(opaque, image.width() * image.height() / 3) << ratio;
    }
  }
}

}  // namespace
}  // namespace ravnel::testing

namespace ravnel::testing {
namespace {

TEST(TransportPictures, AreDrawnWhollyInTheColourGivenAndCrispAtOneAndTwoTimes) {
  const QColor light(0xd8, 0xe0, 0xf0);
  for (const qreal ratio : {1.0, 2.0}) {
    for (const Picture picture : {Picture::Play, Picture::Pause, Picture::Stop}) {
      const QImage image = drawPicture(picture, QSize(9, 10), ratio, light).toImage();
      ASSERT_EQ(image.size(), QSize(9, 10) * ratio);
      int solid = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor pixel = image.pixelColor(x, y);
          // Smoothed edge pixels are let through; only fully opaque ones must match the colour
          // exactly.
          if (pixel.alpha() == 255) {
            ++solid;
            EXPECT_EQ(pixel.rgb(), light.rgb()) << static_cast<int>(picture) << " at " << x << "," << y;
          }
        }
      // At ratio 1 the image has 90 pixels and 90 / 8 is 11, so at least 12 must be solid.
      EXPECT_GT(solid, image.width() * image.height() / 8) << static_cast<int>(picture) << " ratio " << ratio;
    }
  }
}

TEST(TransportPictures, StandOutFromTheWindowOnLightAndDarkThemes) {
  PictureButton button(Picture::Play);
  button.resize(11, 12);
  EXPECT_EQ(button.pictureColour(), kPictureNavy);  // our navy where it reads
  const DarkTheme dark;
  const QColor window = button.palette().color(QPalette::Window);
  // If navy already stood out here, the checks below would prove nothing, so the test stops.
  ASSERT_LT(contrastRatio(kPictureNavy, window), kLargeContrast);
  const QColor shown = button.pictureColour();
  EXPECT_GE(contrastRatio(shown, window), kTextContrast);
  // What is painted is that colour: the picture's centre, as the window shows it.
  const QImage painted = button.grab().toImage();
  EXPECT_EQ(painted.pixelColor(painted.width() / 2 - 1, painted.height() / 2).rgb(), shown.rgb());
}

TEST(Contrast, MeasuresAsTheGuidelinesDoAndMendsOnlyWhatIsTooFaint) {
  // White has relative luminance 1 and black 0: (1 + 0.05) / (0 + 0.05) = 21, the largest ratio
  // there is.
  EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  const QColor dark(0x35, 0x35, 0x35), light(0xef, 0xef, 0xef);
  EXPECT_EQ(readableOn(kPictureNavy, light, kTextContrast), kPictureNavy);
  // The backgrounds lie at both ends of the scale, so mending must be able to lighten a colour as
  // well as darken it.
  for (const QColor& background : {dark, light, QColor(Qt::black), QColor(Qt::white)})
    for (const QColor& wanted : {kPictureNavy, QColor(0xf0, 0xf0, 0xf0), QColor(0x80, 0x80, 0x80)})
      EXPECT_GE(contrastRatio(readableOn(wanted, background, kTextContrast), background), kTextContrast)
          << wanted.name().toStdString() << " on " << background.name().toStdString();
}

}  // namespace
}  // namespace ravnel::testing
