#pragma once
// The player's position bar, in milliseconds. A click jumps there, and assistive tools read the
// position in minutes and seconds ("1:05 of 3:20") instead of a count of milliseconds.
#include <QSlider>
#include <QString>

namespace ravnel {

// Minutes and seconds, "m:ss", of a time in seconds (negative times read as 0:00).
QString clockText(double seconds);

class SeekBar : public QSlider {
  Q_OBJECT
 public:
  explicit SeekBar(QWidget* parent = nullptr);

  // The position and the length as assistive tools read them.
  QString valueText() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace ravnel
