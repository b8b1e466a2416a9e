// Timer1's pace: asked for 1 ms, delivered at most once per display frame. The pace is read where
// the event loop keeps it (the interval each timer is registered with), not measured on a clock,
// so a busy machine cannot change the outcome.
#include "platform/qt/frame_timer.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace ravnel::testing {
namespace {

// The interval the event loop runs the timer at; nothing while it is not registered.
std::optional<int> pace(QTimer& timer) {
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(timer.thread());
  if (dispatcher == nullptr) return std::nullopt;
  for (const QAbstractEventDispatcher::TimerInfo& info : dispatcher->registeredTimers(&timer))
    if (info.timerId == timer.timerId()) return info.interval;
  return std::nullopt;
}

bool waitForTick(QTimer& timer) {
  QSignalSpy ticks(&timer, &QTimer::timeout);
  return ticks.wait(10000);
}

TEST(FrameTimerTest, KeepsTheIntervalAskedButTicksOncePerFrameAtMost) {
  FrameTimer timer;
  timer.setInterval(1);
  timer.start();
  EXPECT_EQ(pace(timer), 1);  // the first tick comes after the interval asked
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_EQ(pace(timer), FrameTimer::kFrameMilliseconds);  // then a frame apart
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), 1);
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_EQ(pace(timer), FrameTimer::kFrameMilliseconds);

  timer.stop();  // stopped means stopped, whatever pace it had: no timer is left to tick
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(pace(timer), std::nullopt);
  EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&timer).isEmpty());

  timer.start();  // and it starts again as asked, then at the frame's pace
  EXPECT_EQ(pace(timer), 1);
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_EQ(pace(timer), FrameTimer::kFrameMilliseconds);
  EXPECT_EQ(QAbstractEventDispatcher::instance()->registeredTimers(&timer).size(), 1);
}

TEST(FrameTimerTest, RestsAtAFewTicksASecondUntilWokenOrStartedAgain) {
  FrameTimer timer;
  timer.setInterval(1);
  timer.rest();  // stopped: nothing to rest
  EXPECT_FALSE(timer.resting());
  timer.start();
  ASSERT_TRUE(waitForTick(timer));
  timer.rest();
  EXPECT_TRUE(timer.resting());
  EXPECT_EQ(pace(timer), FrameTimer::kRestMilliseconds);
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_EQ(pace(timer), FrameTimer::kRestMilliseconds);  // a tick at rest keeps the rest
  EXPECT_EQ(timer.interval(), 1);

  timer.wake();
  EXPECT_FALSE(timer.resting());
  EXPECT_EQ(pace(timer), FrameTimer::kFrameMilliseconds);

  timer.rest();
  timer.stop();
  timer.start();  // a new start is as asked, then at the frame's pace, whatever rest there was
  EXPECT_EQ(pace(timer), 1);
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_FALSE(timer.resting());
  EXPECT_EQ(pace(timer), FrameTimer::kFrameMilliseconds);
}

TEST(FrameTimerTest, ALongerIntervalIsKept) {
  FrameTimer timer;
  timer.setInterval(60);
  timer.start();
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_EQ(pace(timer), 60);
  EXPECT_EQ(timer.interval(), 60);
}

}  // namespace
}  // namespace ravnel::testing
