#include "platform/qt/picture_button.h"

#include "platform/qt/theme_colours.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ravnel {

namespace {

class PictureButtonAccessible : public QAccessibleWidget {
 public:
  explicit PictureButtonAccessible(PictureButton* button) : QAccessibleWidget(button, QAccessible::Button) {}
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action == pressAction()) static_cast<PictureButton*>(widget())->press();
  }
};

QAccessibleInterface* pictureButtonFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("ravnel::PictureButton") && object && object->isWidgetType())
    return new PictureButtonAccessible(static_cast<PictureButton*>(object));
  return nullptr;
}

}  // namespace

void installPictureButtonAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(pictureButtonFactory);
    return true;
  }();
  (void)installed;
}

PictureButton::PictureButton(Picture picture, QWidget* parent) : QWidget(parent), picture_(picture) {
  installPictureButtonAccessibility();
  setMouseTracking(true);
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::ArrowCursor);
}

void PictureButton::setBorderStyle(int style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  update();
}

QColor PictureButton::pictureColour() const {
  // Navy on a light window; on a dark one, lightened until it stands out as well. The pictures are
  // small, so they need the contrast of small text.
  return readableOn(kPictureNavy, palette().color(QPalette::Window), kTextContrast);
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int inset = 1;  // room for the border, so the picture does not move when it appears
  const QSize inner = size() - QSize(2 * inset, 2 * inset);
  if (!inner.isEmpty())
    painter.drawPixmap(inset, inset, drawPicture(picture_, inner, devicePixelRatioF(), pictureColour()));
  if (borderStyle_ == 1 || hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) emit clicked();
}

void PictureButton::mouseMoveEvent(QMouseEvent*) { emit mouseMoved(); }

void PictureButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    press();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace ravnel
