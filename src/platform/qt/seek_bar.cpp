#include "platform/qt/seek_bar.h"

#include "playback/time_for.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

namespace ravnel {
namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

// A slider whose value tools read as a time, and set and step in seconds.
class SeekBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SeekBarAccessible(SeekBar* bar) : QAccessibleWidget(bar, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return bar()->valueText();
    return QAccessibleWidget::text(kind);
  }
  QVariant currentValue() const override { return bar()->value() / kMillisecondsPerSecond; }
  void setCurrentValue(const QVariant& seconds) override {
    bar()->setValue(static_cast<int>(std::lround(seconds.toDouble() * kMillisecondsPerSecond)));
  }
  QVariant maximumValue() const override { return bar()->maximum() / kMillisecondsPerSecond; }
  QVariant minimumValue() const override { return bar()->minimum() / kMillisecondsPerSecond; }
  QVariant minimumStepSize() const override { return bar()->singleStep() / kMillisecondsPerSecond; }

 private:
  SeekBar* bar() const { return static_cast<SeekBar*>(widget()); }
};

QAccessibleInterface* seekBarFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("ravnel::SeekBar") && object && object->isWidgetType())
    return new SeekBarAccessible(static_cast<SeekBar*>(object));
  return nullptr;
}

}  // namespace

SeekBar::SeekBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  static const bool installed = [] {
    QAccessible::installFactory(seekBarFactory);
    return true;
  }();
  (void)installed;
  // The arrow keys step five seconds and Page Up and Down half a minute, not one millisecond.
  setSingleStep(5000);
  setPageStep(30000);
}

QString SeekBar::valueText() const {
  return QString::fromStdString(clockText(value() / kMillisecondsPerSecond) + " of " +
                                clockText(maximum() / kMillisecondsPerSecond));
}

std::optional<int> SeekBar::untilHandleMoves() const {
  const int from = value();
  if (isHidden() || maximum() <= minimum() || from >= maximum()) return std::nullopt;
  QStyleOptionSlider option;
  initStyleOption(&option);
  // Where the style draws the handle for a value: the one truth, whatever its rounding.
  const auto handleAt = [&](int at) {
    option.sliderPosition = at;
    option.sliderValue = at;
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).x();
  };
  const int now = handleAt(from);
  if (handleAt(maximum()) == now) return std::nullopt;
  int still = from;       // the handle is at `now` here
  int moved = maximum();  // and elsewhere here
  while (moved - still > 1) {
    const int middle = still + (moved - still) / 2;
    (handleAt(middle) == now ? still : moved) = middle;
  }
  return moved - from;
}

void SeekBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && maximum() > minimum()) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    if (!handle.contains(event->position().toPoint())) {
      const int x = event->position().toPoint().x() - groove.x() - handle.width() / 2;
      setValue(
          QStyle::sliderValueFromPosition(minimum(), maximum(), x, groove.width() - handle.width(), option.upsideDown));
    }
  }
  QSlider::mousePressEvent(event);
}

}  // namespace ravnel
