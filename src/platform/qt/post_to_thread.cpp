#include "platform/qt/post_to_thread.h"

#include <mutex>

namespace ravnel {
namespace {

// The hand-over is ordered by the lock of Qt's event queue. Debian's Qt is not built with
// ThreadSanitizer, which cannot see that lock and would report the closure's memory as raced; so
// under it, posting and running also pass through a lock of ours, which gives the same order.
#if defined(__SANITIZE_THREAD__)
constexpr bool kVisibleHandOver = true;
#elif defined(__has_feature)
constexpr bool kVisibleHandOver = __has_feature(thread_sanitizer);
#else
constexpr bool kVisibleHandOver = false;
#endif

std::mutex& handOver() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void postToThreadOf(QObject* context, std::function<void()> closure) {
  auto run = [closure = std::move(closure)] {
    if constexpr (kVisibleHandOver) {
      const std::lock_guard postingDone(handOver());  // the poster has let go: all it wrote is seen
    }
    closure();
  };
  if constexpr (kVisibleHandOver) {
    const std::lock_guard posting(handOver());
    QMetaObject::invokeMethod(context, std::move(run), Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(context, std::move(run), Qt::QueuedConnection);
  }
}

}  // namespace ravnel
