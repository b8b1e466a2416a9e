#include "platform/qt/frame_timer.h"

#include <QAbstractEventDispatcher>
#include <QTimerEvent>

namespace ravnel {

void FrameTimer::timerEvent(QTimerEvent* event) {
  // On its first tick the timer moves to the frame's pace under the same id, so QTimer's own
  // bookkeeping (isActive, stop, the id) is untouched; stop() unregisters it as usual.
  const int id = timerId();
  if (event->timerId() == id && interval() < kFrameMilliseconds) {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
      for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(this)) {
        if (timer.timerId != id || timer.interval >= kFrameMilliseconds) continue;
        dispatcher->unregisterTimer(id);
        dispatcher->registerTimer(id, kFrameMilliseconds, Qt::CoarseTimer, this);
        break;
      }
    }
  }
  QTimer::timerEvent(event);
}

}  // namespace ravnel
