#include "platform/audio/sample_ring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ravnel {
namespace {

std::vector<float> frames(float first, std::size_t count) {
  std::vector<float> out;
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(first + i);
    out.push_back(-(first + i));
  }
  return out;
}

TEST(SampleRing, KeepsFramesInOrderAcrossTheWrap) {
  SampleRing ring(7, 2);
  float next = 0;
  float expected = 0;
  for (std::size_t chunk : {3u, 5u, 1u, 7u, 6u, 2u, 4u}) {
    const auto in = frames(next, chunk);
    const std::size_t room = 7 - (ring.writtenFrames() - ring.readFrames());
    const std::size_t pushed = ring.push(in.data(), chunk);
    EXPECT_EQ(pushed, std::min(chunk, room));
    next += pushed;
    std::vector<float> out(2 * 7);
    const std::size_t popped = ring.pop(out.data(), 5);
    for (std::size_t i = 0; i < popped; ++i, ++expected) {
      EXPECT_EQ(out[2 * i], expected);
      EXPECT_EQ(out[2 * i + 1], -expected);
    }
  }
}

TEST(SampleRing, RefusesWhatDoesNotFitAndSkipsToAFlushMark) {
  SampleRing ring(4, 2);
  const auto in = frames(0, 6);
  EXPECT_EQ(ring.push(in.data(), 6), 4u);
  EXPECT_EQ(ring.push(in.data(), 1), 0u);
  ring.skipTo(ring.writtenFrames());  // everything before the mark is dropped unplayed
  EXPECT_EQ(ring.readFrames(), 4u);
  ring.skipTo(2);  // an older mark moves nothing back
  EXPECT_EQ(ring.readFrames(), 4u);
  std::vector<float> out(8);
  EXPECT_EQ(ring.pop(out.data(), 4), 0u);
  EXPECT_EQ(ring.push(in.data(), 3), 3u);
  EXPECT_EQ(ring.pop(out.data(), 4), 3u);
  EXPECT_EQ(out[4], 2.0f);
}

// The decoder writes in place: the run offered stops at the end of the storage and at the reader.
TEST(SampleRing, OffersItsFreeSlotsToWriteInPlace) {
  SampleRing ring(5, 2);
  const auto in = frames(0, 3);
  ring.push(in.data(), 3);
  std::vector<float> out(2 * 5);
  ring.pop(out.data(), 2);
  SampleRing::Run run = ring.writable();
  EXPECT_EQ(run.frames, 2u);  // up to the end of the storage; the two slots after the wrap come next
  run.samples[0] = 3.0f;
  run.samples[1] = -3.0f;
  ring.commit(1);
  run = ring.writable();
  EXPECT_EQ(run.frames, 1u);
  ring.commit(0);
  ASSERT_EQ(ring.pop(out.data(), 5), 2u);
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[2], 3.0f);
  EXPECT_EQ(out[3], -3.0f);
  EXPECT_EQ(ring.writable().frames, 1u);  // the last slot before the wrap
}

// One thread pushes a counting sequence, another pops it: nothing lost, repeated or torn.
TEST(SampleRing, HandsFramesFromOneThreadToAnother) {
  constexpr std::size_t kTotal = 200000;
  SampleRing ring(1000, 2);
  std::thread producer([&] {
    std::size_t sent = 0;
    while (sent < kTotal) {
      const auto in = frames(static_cast<float>(sent), std::min<std::size_t>(333, kTotal - sent));
      sent += ring.push(in.data(), in.size() / 2);
      if (ring.writtenFrames() - ring.readFrames() == 1000) std::this_thread::yield();
    }
  });
  std::vector<float> out(2 * 256);
  std::size_t received = 0;
  bool ordered = true;
  while (received < kTotal) {
    const std::size_t n = ring.pop(out.data(), 256);
    for (std::size_t i = 0; i < n; ++i, ++received)
      ordered =
          ordered && out[2 * i] == static_cast<float>(received) && out[2 * i + 1] == -static_cast<float>(received);
    if (n == 0) std::this_thread::yield();
  }
  producer.join();
  EXPECT_TRUE(ordered);
}

}  // namespace
}  // namespace ravnel
