#include "platform/qt/theme_colours.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyledItemDelegate>
#include <QWidget>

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

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

class TextColour : public QObject {
 public:
  TextColour(QWidget* widget, const QColor& wanted) : QObject(widget), wanted_(wanted) {
    apply(widget);
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) apply(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
  }

 private:
  void apply(QWidget* widget) const {
    const QPalette::ColorRole role = widget->foregroundRole();
    const QPalette& current = widget->palette();
    QPalette own;
    bool changed = false;
    for (const QPalette::ColorGroup group : kGroups) {
      const QColor colour = readableOn(wanted_, current.color(group, QPalette::Window), kTextContrast);
      own.setColor(group, role, colour);
      changed |= current.color(group, role) != colour;
    }
    if (changed) widget->setPalette(own);  // unchanged colours end the round of change events
  }

  QColor wanted_;
};

// Paints at the time of painting, so it follows the theme with no event of its own, and leaves the
// view's palette to whoever else sets it.
class ReadableSelection : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected)) return;
    for (const QPalette::ColorGroup group : kGroups)
      option->palette.setColor(group, QPalette::Highlight,
                               readableOn(option->palette.color(group, QPalette::Highlight),
                                          option->palette.color(group, QPalette::HighlightedText), kTextContrast));
  }
};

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

void keepTextColour(QWidget* widget, const QColor& wanted) { new TextColour(widget, wanted); }

void keepSelectionReadable(QAbstractItemView* view) { view->setItemDelegate(new ReadableSelection(view)); }

}  // namespace ravnel
