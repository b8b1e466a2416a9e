// Timer1's ticks: asked for 1 ms, it ticks when its owner says the text can change, and rests
// otherwise. The pace is read where the event loop keeps it (the interval each timer is
// registered with), not measured on a clock, so a busy machine cannot change the outcome.
#include "platform/qt/frame_timer.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ravnel::testing {
namespace {

bool waitForTick(QTimer& timer) {
  QSignalSpy ticks(&timer, &QTimer::timeout);
  return ticks.wait(10000);
}

TEST(FrameTimerTest, TicksFirstAsAskedThenOnlyWhenToldAndRestsOtherwise) {
  FrameTimer timer;
  timer.setInterval(1);
  timer.start();
  EXPECT_EQ(timer.pace(), 1);  // the first tick comes after the interval asked
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_TRUE(timer.resting());   // nobody named the next one
  EXPECT_TRUE(timer.isActive());  // running all the same, as the window's rules have it
  EXPECT_EQ(timer.interval(), 1);

  timer.tickIn(2);
  EXPECT_EQ(timer.pace(), 2);
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_TRUE(timer.resting());

  // Told in the tick itself, as the window does: that is the next one.
  QObject::connect(&timer, &QTimer::timeout, &timer, [&] { timer.tickIn(700); });
  timer.tickIn(1);
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_EQ(timer.pace(), 700);

  timer.stop();  // stopped means stopped, whatever pace it had: no timer is left to tick
  EXPECT_FALSE(timer.isActive());
  EXPECT_EQ(timer.pace(), 0);
  EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&timer).isEmpty());
  timer.tickIn(5);  // a stopped timer stays stopped
  EXPECT_FALSE(timer.isActive());

  timer.start();  // and it starts again as asked
  EXPECT_EQ(timer.pace(), 1);
  EXPECT_EQ(QAbstractEventDispatcher::instance()->registeredTimers(&timer).size(), 1);
}

TEST(FrameTimerTest, SomethingHappeningBringsATickWithinAFrame) {
  FrameTimer timer;
  timer.setInterval(1);
  timer.start();
  timer.rest();
  ASSERT_TRUE(timer.resting());
  timer.tickWithinFrame();
  EXPECT_EQ(timer.pace(), FrameTimer::kFrameMilliseconds);
  timer.tickIn(400);
  timer.tickWithinFrame();
  EXPECT_EQ(timer.pace(), FrameTimer::kFrameMilliseconds);
  timer.tickIn(3);
  timer.tickWithinFrame();  // one due sooner stays: a stream of events cannot put it off
  EXPECT_EQ(timer.pace(), 3);
  ASSERT_TRUE(waitForTick(timer));
}

TEST(FrameTimerTest, ALongerIntervalIsKept) {
  FrameTimer timer;
  timer.setInterval(60);
  timer.start();
  timer.tickIn(5);
  timer.tickWithinFrame();
  ASSERT_TRUE(waitForTick(timer));
  EXPECT_EQ(timer.pace(), 60);
  EXPECT_EQ(timer.interval(), 60);
}

}  // namespace
}  // namespace ravnel::testing
