#pragma once
// A QTimer delivered at most once per display frame, whatever interval it is asked for: the label
// it refreshes cannot be seen to change faster, and a shorter interval only wakes the program.
// interval() stays what was asked. The first tick after start() still comes after the interval
// asked; the timer then runs at the frame's pace until stopped.
#include <QTimer>

namespace ravnel {

class FrameTimer : public QTimer {
  Q_OBJECT
 public:
  static constexpr int kFrameMilliseconds = 16;  // about 60 frames a second

  using QTimer::QTimer;

 protected:
  void timerEvent(QTimerEvent* event) override;
};

}  // namespace ravnel
