#pragma once
// The player's position bar, in milliseconds. A click jumps there, and assistive tools read the
// position in minutes and seconds ("1:05 of 3:20") instead of a count of milliseconds.
#include <QSlider>
#include <QString>

#include <optional>

namespace ravnel {

class SeekBar : public QSlider {
  Q_OBJECT
 public:
  explicit SeekBar(QWidget* parent = nullptr);

  // The position and the length as assistive tools read them.
  QString valueText() const;
  // How far (in the bar's milliseconds) the value has to go on before the handle moves by a pixel;
  // none while it cannot (hidden, no length, at the end).
  std::optional<int> untilHandleMoves() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace ravnel
