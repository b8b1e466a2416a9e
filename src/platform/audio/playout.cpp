#include "platform/audio/playout.h"

#include <algorithm>

namespace ravnel {

std::size_t Playout::queuedFrames() const {
  const std::uint64_t start = std::max(ring_.readFrames(), discardBefore_.load(std::memory_order_relaxed));
  return static_cast<std::size_t>(ring_.writtenFrames() - std::min(start, ring_.writtenFrames()));
}

std::size_t Playout::staleFrames() const {
  const std::uint64_t mark = discardBefore_.load(std::memory_order_acquire);
  const std::uint64_t read = ring_.readFrames();
  return mark > read ? static_cast<std::size_t>(mark - read) : 0;
}

std::size_t Playout::take(float* samples, std::size_t frames) {
  std::size_t played = 0;
  if (gateOpen()) {
    ring_.skipTo(discardBefore_.load(std::memory_order_acquire));
    if (outputOn_.load(std::memory_order_acquire)) {
      played = ring_.pop(samples, frames);
      const float volume = volume_.load(std::memory_order_relaxed);
      if (volume != 1.0f)
        for (std::size_t i = 0; i < played * kChannels; ++i) samples[i] *= volume;
    }
  }
  if (lowWaterArmed_.load(std::memory_order_acquire) && queuedFrames() <= lowWater_.load(std::memory_order_relaxed) &&
      lowWaterArmed_.exchange(false, std::memory_order_acq_rel))
    doorbell_.ring();
  return played;
}

void Playout::fill(float* samples, std::size_t frames) {
  const std::size_t played = take(samples, frames);
  std::fill(samples + played * kChannels, samples + frames * kChannels, 0.0f);
}

}  // namespace ravnel
