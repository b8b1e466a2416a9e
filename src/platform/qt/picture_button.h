#pragma once
// A small picture that takes clicks and shows a thin border while the mouse is over it.
#include "platform/qt/pictures.h"

#include <QWidget>

namespace ravnel {

// Assistive tools see a picture button as a button with a press action.
void installPictureButtonAccessibility();

class PictureButton : public QWidget {
  Q_OBJECT
 public:
  PictureButton(Picture picture, QWidget* parent = nullptr);

  // Presses the button, as a click, Space or an assistive tool does.
  void press() { emit clicked(); }

  // 0: no border, 1: a single fixed line.
  int borderStyle() const { return borderStyle_; }
  void setBorderStyle(int style);

  // The colour the picture is drawn in: ours, or one that stands out from the window's colour.
  QColor pictureColour() const;

 signals:
  void clicked();
  void mouseMoved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Picture picture_;
  int borderStyle_ = 0;
  bool pressed_ = false;
};

}  // namespace ravnel
