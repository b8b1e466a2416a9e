#include "platform/qt/theme_colours.h"

#include <algorithm>
#include <cmath>

namespace ravnel {
namespace {

double luminance(const QColor& colour) {
  auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor mix(const QColor& from, const QColor& to, double share) {
  auto channel = [share](double a, double b) { return a + (b - a) * share; };
  const QColor a = from.toRgb(), b = to.toRgb();
  return QColor::fromRgbF(static_cast<float>(channel(a.redF(), b.redF())),
                          static_cast<float>(channel(a.greenF(), b.greenF())),
                          static_cast<float>(channel(a.blueF(), b.blueF())), static_cast<float>(a.alphaF()));
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background, double minimum) {
  if (contrastRatio(wanted, background) >= minimum) return wanted;
  const QColor far = contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background) ? QColor(Qt::white)
                                                                                                  : QColor(Qt::black);
  for (int step = 1; step <= 20; ++step) {
    const QColor mixed = mix(wanted, far, step / 20.0);
    if (contrastRatio(mixed, background) >= minimum) return mixed;
  }
  return far;
}

}  // namespace ravnel
