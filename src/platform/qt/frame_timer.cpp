#include "platform/qt/frame_timer.h"

#include <QAbstractEventDispatcher>
#include <QTimerEvent>

#include <algorithm>

namespace ravnel {

int FrameTimer::pace() const {
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
  if (dispatcher == nullptr) return 0;
  for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(const_cast<FrameTimer*>(this)))
    if (timer.timerId == timerId()) return timer.interval;
  return 0;
}

void FrameTimer::runAt(int pace) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
  const int id = timerId();
  if (dispatcher == nullptr || id < 0) return;
  dispatcher->unregisterTimer(id);
  // Precise: a tick is asked for the moment the text changes, and a coarse timer may come 5 % late.
  dispatcher->registerTimer(id, pace, Qt::PreciseTimer, this);
}

void FrameTimer::timerEvent(QTimerEvent* event) {
  // Every tick rests the timer: the owner's handler names the next one. stop() unregisters the
  // timer as usual.
  if (event->timerId() == timerId() && paced()) runAt(kRestMilliseconds);
  QTimer::timerEvent(event);
}

void FrameTimer::tickIn(int milliseconds) {
  if (paced()) runAt(std::max(1, milliseconds));
}

void FrameTimer::tickWithinFrame() {
  if (paced() && pace() > kFrameMilliseconds) runAt(kFrameMilliseconds);
}

}  // namespace ravnel
