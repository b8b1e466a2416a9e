#include "platform/qt/frame_timer.h"

#include <QAbstractEventDispatcher>
#include <QTimerEvent>

namespace ravnel {

int FrameTimer::registeredPace() {
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
  if (dispatcher == nullptr) return 0;
  for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(this))
    if (timer.timerId == timerId()) return timer.interval;
  return 0;
}

void FrameTimer::runAt(int pace) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
  const int id = timerId();
  if (dispatcher == nullptr || id < 0 || registeredPace() == pace) return;
  dispatcher->unregisterTimer(id);
  dispatcher->registerTimer(id, pace, Qt::CoarseTimer, this);
}

void FrameTimer::timerEvent(QTimerEvent* event) {
  // The first tick after a start comes at the interval asked: from there the frame's pace (a start
  // also ends a rest). stop() unregisters the timer as usual.
  if (event->timerId() == timerId() && interval() < kFrameMilliseconds && registeredPace() < kFrameMilliseconds) {
    resting_ = false;
    runAt(kFrameMilliseconds);
  }
  QTimer::timerEvent(event);
}

void FrameTimer::rest() {
  if (!isActive() || interval() >= kFrameMilliseconds || resting_) return;
  resting_ = true;
  runAt(kRestMilliseconds);
}

void FrameTimer::wake() {
  if (!resting_) return;
  resting_ = false;
  if (isActive()) runAt(kFrameMilliseconds);
}

}  // namespace ravnel
