#pragma once
// Timer1: a QTimer that asks for 1 ms, as the window always has, but ticks only when its owner
// says what it shows can change: each tick rests the timer, and the owner names the next one
// (tickIn) or lets it rest until something happens (tickWithinFrame). isActive() and interval()
// keep their meaning: running from start() to stop(), at rest too; the interval asked. The first
// tick after start() comes after the interval asked.
#include <QTimer>

namespace ravnel {

class FrameTimer : public QTimer {
  Q_OBJECT
 public:
  static constexpr int kFrameMilliseconds = 16;  // about 60 frames a second
  // At rest the timer stays registered, so it runs as far as Qt and its owner can tell, but this
  // far apart: nothing is moving, and a look an hour later costs nothing.
  static constexpr int kRestMilliseconds = 3'600'000;

  using QTimer::QTimer;

  // The next tick `milliseconds` from now (at least 1), in place of the one due. Nothing while
  // stopped; a timer asked for an interval of its own of a frame or more keeps it.
  void tickIn(int milliseconds);
  // The next tick a frame from now at the latest: a tick due within a frame stays.
  void tickWithinFrame();
  void rest() { tickIn(kRestMilliseconds); }
  bool resting() const { return isActive() && pace() >= kRestMilliseconds; }
  // The wait the next tick was asked for, from when it was asked (the event loop's record of it);
  // 0 while stopped.
  int pace() const;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  // Runs the active timer at pace under the same id, so QTimer's own bookkeeping (isActive, stop,
  // the id) is untouched.
  void runAt(int pace);
  bool paced() const { return isActive() && interval() < kFrameMilliseconds; }
};

}  // namespace ravnel
