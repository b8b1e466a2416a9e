// Timer1's pace: asked for 1 ms, delivered at most once per display frame.
#include "platform/qt/frame_timer.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace ravnel::testing {
namespace {

// Waits for `ticks` timeouts; returns the milliseconds from the first to the last.
qint64 spanOfTicks(QTimer& timer, int ticks) {
  QElapsedTimer clock;
  int seen = 0;
  qint64 first = -1, last = -1;
  const QMetaObject::Connection connection = QObject::connect(&timer, &QTimer::timeout, [&] {
    last = clock.elapsed();
    if (seen++ == 0) first = last;
  });
  clock.start();
  const bool enough = QTest::qWaitFor([&] { return seen >= ticks; }, 10000);
  QObject::disconnect(connection);
  return enough ? last - first : -1;
}

TEST(FrameTimerTest, KeepsTheIntervalAskedButTicksOncePerFrameAtMost) {
  FrameTimer timer;
  timer.setInterval(1);
  timer.start();
  EXPECT_EQ(timer.interval(), 1);
  // Ten ticks about a frame apart (timers may fire a little early; half a frame is plenty to tell
  // them from a 1 ms timer, which would need 9 ms).
  constexpr int kHalfFrame = FrameTimer::kFrameMilliseconds / 2;
  EXPECT_GE(spanOfTicks(timer, 10), 9 * kHalfFrame);
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 1);

  timer.stop();
  EXPECT_FALSE(timer.isActive());
  int late = 0;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++late; });
  QTest::qWait(3 * FrameTimer::kFrameMilliseconds);
  EXPECT_EQ(late, 0);  // stopped means stopped, whatever pace it had

  timer.start();  // and it starts again at the frame's pace
  EXPECT_GE(spanOfTicks(timer, 4), 3 * kHalfFrame);
}

TEST(FrameTimerTest, ALongerIntervalIsKept) {
  FrameTimer timer;
  timer.setInterval(60);
  timer.start();
  EXPECT_GE(spanOfTicks(timer, 3), 2 * 50);
}

}  // namespace
}  // namespace ravnel::testing
