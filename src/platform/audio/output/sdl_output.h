#pragma once
// The SDL output, opened for 32-bit float stereo: SDL runs Playout::fill on its own audio thread
// for every buffer the device wants. What serves where no sound server answers (ALSA), and, with
// SDL's disk driver, in tests that read back every sample.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/audio_engine_options.h"
#include "platform/audio/output/audio_output.h"

namespace ravnel {

class SdlOutput final : public AudioOutput {
 public:
  explicit SdlOutput(int bufferFrames) : bufferFrames_(bufferFrames) {}
  ~SdlOutput() override { close(); }
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  // Starts the audio subsystem if needed and opens the device, asking for `rate` frames per
  // second (the device may choose its own) and bufferFrames per callback. Returns "" or SDL's
  // reason.
  std::string open(int rate, Playout& source) override;
  // Stops calling fill (it has returned for good when this returns) and releases the device.
  // Never waits long on a sound server that has stopped answering: SDL's close is then left to
  // finish on a thread of its own whenever the server wakes (or never, if the program ends first).
  void close() override;
  bool isOpen() const override { return device_ != 0; }
  int rate() const override { return rate_; }

  // The callback plays silence while the Playout is off, and SDL holds only a buffer or two:
  // pausing and flushing are the Playout's switches alone.
  void start() override { playing_.store(true, std::memory_order_relaxed); }
  void pause() override { playing_.store(false, std::memory_order_relaxed); }
  void flush() override {}
  void drain() override {}

  std::uint64_t heardFrame() const override;
  std::uint64_t committedFrame() const override { return heardFrame(); }

  // Lost once SDL has found the device gone (it still calls fill then, at the device's pace, into
  // nowhere); stalled when it has asked for no buffer for a while although it plays.
  Health health() override;

  // Read by SDL's audio thread; outlives the device if its close is left running.
  struct Callback {
    Playout* source = nullptr;
    std::atomic<bool> cut{false};  // set under SDL's device lock: fill is not called after it
    std::atomic<std::uint64_t> calls{0};
  };

 private:
  const int bufferFrames_;
  std::atomic<Playout*> source_{nullptr};  // set by the first open, then the same for good
  std::atomic<bool> playing_{false};       // written by the window, read by the decoder
  // Decoder thread only.
  std::shared_ptr<Callback> callback_;
  unsigned device_ = 0;
  int rate_ = 0;
  std::uint64_t calls_ = 0;                         // the callbacks when last looked at
  std::chrono::steady_clock::time_point calledAt_;  // ... and when that count last moved
};

// SDL's output, as the list of outputs makes it: it serves everywhere.
inline std::unique_ptr<AudioOutput> makeSdlOutput(const AudioEngineOptions& options) {
  return std::make_unique<SdlOutput>(options.deviceBufferFrames);
}

}  // namespace ravnel
