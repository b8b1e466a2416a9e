#pragma once
// A QTimer delivered at most once per display frame, whatever interval it is asked for: the label
// it refreshes cannot be seen to change faster, and a shorter interval only wakes the program.
// interval() stays what was asked. The first tick after start() still comes after the interval
// asked; the timer then runs at the frame's pace until stopped.
//
// Its owner may let it rest while what it shows stands still (a paused or stopped player): a few
// ticks a second keep the text true then, and wake() brings the frame's pace back at once.
#include <QTimer>

namespace ravnel {

class FrameTimer : public QTimer {
  Q_OBJECT
 public:
  static constexpr int kFrameMilliseconds = 16;  // about 60 frames a second
  static constexpr int kRestMilliseconds = 250;  // four ticks a second while at rest

  using QTimer::QTimer;

  // Both do nothing while the timer is stopped, or asked for an interval of its own above a frame.
  void rest();
  void wake();
  bool resting() const { return resting_; }

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  // Runs the active timer at pace under the same id, so QTimer's own bookkeeping (isActive, stop,
  // the id) is untouched.
  void runAt(int pace);
  int registeredPace();  // what the event loop runs it at; 0 while stopped

  bool resting_ = false;
};

}  // namespace ravnel
