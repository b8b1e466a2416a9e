#pragma once
// What the output plays: the ring of output frames, and the few atomics that say whether and how
// loud to play it and which of its frames are stale. The window sets the switches, the decoder
// thread fills the ring and publishes its flushes, the output's thread runs take() or fill(). No
// lock.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/audio/doorbell.h"
#include "platform/audio/sample_ring.h"

namespace ravnel {

class Playout {
 public:
  static constexpr int kChannels = 2;  // every output is stereo

  explicit Playout(std::size_t ringFrames) : ring_(ringFrames, kChannels) {}
  Playout(const Playout&) = delete;
  Playout& operator=(const Playout&) = delete;

  // Decoder thread pushes, audio callback pops; any thread may read its counters.
  SampleRing& ring() { return ring_; }
  const SampleRing& ring() const { return ring_; }

  // Window thread writes; read by the callback and the decoder.
  void setOutputOn(bool on) { outputOn_.store(on, std::memory_order_release); }
  bool outputOn() const { return outputOn_.load(std::memory_order_acquire); }
  void setVolume(float volume) { volume_.store(volume, std::memory_order_relaxed); }
  float volume() const { return volume_.load(std::memory_order_relaxed); }
  // Window thread: a command that must flush the ring goes out under this gate serial. Until the
  // decoder has flushed for it, the callback plays silence instead of stale frames.
  void closeGate(std::uint64_t gateSerial) { gate_.store(gateSerial, std::memory_order_release); }

  // Decoder thread: every frame pushed so far is stale; the callback drops them unplayed.
  void discardQueued() { discardBefore_.store(ring_.writtenFrames(), std::memory_order_release); }
  // Decoder thread: the command of this gate serial has been handled (its flush is published).
  void markHandled(std::uint64_t gateSerial) { flushedSerial_.store(gateSerial, std::memory_order_release); }
  // Decoder thread: frames in the ring not yet played and not marked for discarding.
  std::size_t queuedFrames() const;
  // Decoder thread: frames marked for discarding that the output has not yet passed over. They
  // keep their room in the ring until the output takes again.
  std::size_t staleFrames() const;
  // Any thread: no command that flushes is on its way, so what is pushed now is to be heard.
  bool gateOpen() const {
    return flushedSerial_.load(std::memory_order_acquire) == gate_.load(std::memory_order_acquire);
  }

  // The decoder thread sleeps on it; the window rings it for commands.
  Doorbell& doorbell() { return doorbell_; }
  // Decoder thread, before it sleeps with a full ring: the output rings the doorbell once the
  // queued frames have fallen to `frames`, so the decoder refills in one burst.
  void ringWhenQueuedFallsTo(std::size_t frames) {
    lowWater_.store(frames, std::memory_order_relaxed);
    lowWaterArmed_.store(true, std::memory_order_release);
  }

  // The output's thread. take: up to `frames` frames that are to be heard now (none while off or
  // while a flush is on its way), at the volume set; returns how many. fill: the same, and
  // silence for the rest of `frames`, for an output that must give something every time.
  std::size_t take(float* samples, std::size_t frames);
  void fill(float* samples, std::size_t frames);

 private:
  SampleRing ring_;
  std::atomic<bool> outputOn_{false};  // playing, not paused or stopped
  std::atomic<float> volume_{1.0f};
  std::atomic<std::uint64_t> gate_{0};
  // The gate serial handled so far, and the flush mark (frames before it are dropped unplayed).
  // The decoder stores the mark before the serial.
  std::atomic<std::uint64_t> flushedSerial_{0};
  std::atomic<std::uint64_t> discardBefore_{0};
  // Set by the decoder, taken (and cleared) by the output when it rings.
  std::atomic<std::size_t> lowWater_{0};
  std::atomic<bool> lowWaterArmed_{false};
  Doorbell doorbell_;
};

}  // namespace ravnel
