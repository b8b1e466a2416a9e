#include "platform/audio/playout.h"

#include <algorithm>

#include "platform/audio/sdl_audio_device.h"

namespace ravnel {

std::size_t Playout::queuedFrames() const {
  const std::uint64_t start = std::max(ring_.readFrames(), discardBefore_.load(std::memory_order_relaxed));
  return static_cast<std::size_t>(ring_.writtenFrames() - std::min(start, ring_.writtenFrames()));
}

void Playout::fillThunk(void* self, float* samples, int frames) { static_cast<Playout*>(self)->fill(samples, frames); }

void Playout::fill(float* samples, int frames) {
  constexpr int channels = SdlAudioDevice::channels();
  std::size_t played = 0;
  if (flushedSerial_.load(std::memory_order_acquire) == gate_.load(std::memory_order_acquire)) {
    ring_.skipTo(discardBefore_.load(std::memory_order_acquire));
    if (outputOn_.load(std::memory_order_acquire)) {
      played = ring_.pop(samples, static_cast<std::size_t>(frames));
      const float volume = volume_.load(std::memory_order_relaxed);
      if (volume != 1.0f)
        for (std::size_t i = 0; i < played * channels; ++i) samples[i] *= volume;
    }
  }
  std::fill(samples + played * channels, samples + static_cast<std::size_t>(frames) * channels, 0.0f);
  if (lowWaterArmed_.load(std::memory_order_acquire) && queuedFrames() <= lowWater_.load(std::memory_order_relaxed) &&
      lowWaterArmed_.exchange(false, std::memory_order_acq_rel))
    doorbell_.ring();
}

}  // namespace ravnel
