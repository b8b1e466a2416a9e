/*
 * Exercises a list of callbacks whose Subscription handles decide how long each stays on it. The
 * tests count calls across repeated notify() runs while handles are dropped, replaced or made from
 * inside a callback, and let one handle outlive its list.
 */
#include "playback/listener_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ravnel {
namespace {

TEST(ListenerList, EverySubscriberHearsInTheOrderTheyCame) {
  ListenerList list;
  std::string heard;
  const Subscription display = list.add([&] { heard += "display "; });
  const Subscription window = list.add([&] { heard += "window "; });
  list.notify();
  list.notify();
  EXPECT_EQ(heard, "display window display window ");
}

TEST(ListenerList, ADroppedSubscriptionIsNotCalledAgain) {
  ListenerList list;
  int first = 0;
  int second = 0;
  // The optional lets the test destroy this handle early, while the later one is emptied with its
  // own reset(); both ways must take the callback off the list.
  std::optional<Subscription> gone = list.add([&] { ++first; });
  const Subscription kept = list.add([&] { ++second; });
  list.notify();
  gone.reset();
  list.notify();
  Subscription reset = list.add([&] { ++first; });
  reset.reset();
  list.notify();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(list.size(), 1u);
}

TEST(ListenerList, SubscribingOrDroppingDuringANotificationIsSafe) {
  ListenerList list;
  int late = 0;
  int dropped = 0;
  // Declared before the callback that captures them by reference, and filled in afterwards.
  Subscription added;
  Subscription victim;
  const Subscription changer = list.add([&] {
    if (!added.active()) added = list.add([&] { ++late; });
    victim.reset();
  });
  victim = list.add([&] { ++dropped; });
  list.notify();  // the victim is dropped before its turn; the newcomer waits for the next call
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(late, 0);
  list.notify();
  EXPECT_EQ(late, 1);
}

TEST(ListenerList, ASubscriptionMayOutliveItsList) {
  Subscription survivor;
  {
    ListenerList list;
    survivor = list.add([] {});
  }
  survivor.reset();  // nothing to reach back into
  EXPECT_FALSE(survivor.active());
}

}  // namespace
}  // namespace ravnel
