#pragma once
// An output that plays only when a test says so: play() takes what the ring has ready, as an
// output's thread would, and keeps every frame it took, so a test reads back exactly what a
// listener would have heard, with no clock and no thread of its own. It can refuse to open and
// be told how it is (stalled, lost, back), as a real output finds out for itself.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/output/audio_output.h"

namespace ravnel {

class FakeOutput final : public AudioOutput {
 public:
  explicit FakeOutput(int rate = 44100) : rate_(rate) {}

  // The test's thread (as the output's own). Takes up to `frames` frames and returns how many
  // came: none while closed or paused, fewer when the ring holds fewer.
  std::size_t play(std::size_t frames);
  // The left channel of every frame taken so far.
  std::vector<float> heard() const;
  // Opens fail with `reason` from now on ("": they work again).
  void refuseOpening(std::string reason);
  // What health() says from its next call; Lost closes the output there, Back is said once.
  void setHealth(Health health);
  bool playing() const;
  int opens() const;
  // Whether it says it will tell Back after Lost (it does unless told otherwise).
  void setWatchesForReturn(bool watches) { watches_.store(watches); }

  std::string open(int rate, Playout& source) override;
  void close() override;
  bool isOpen() const override;
  int rate() const override { return rate_; }
  void start() override;
  void pause() override;
  void flush() override {}
  void drain() override {}
  std::uint64_t heardFrame() const override;
  std::uint64_t committedFrame() const override { return heardFrame(); }
  Health health() override;
  bool watchesForReturn() const override { return watches_.load(); }

 private:
  const int rate_;
  std::atomic<bool> watches_{true};  // set by the test, read by the window
  mutable std::mutex mutex_;         // every field below, between the test's and the decoder's threads
  Playout* source_ = nullptr;
  Playout* lastSource_ = nullptr;
  bool started_ = false;
  std::string refusal_;
  Health health_ = Health::Fine;
  int opens_ = 0;
  std::vector<float> left_;
  std::vector<float> buffer_;
};

}  // namespace ravnel
