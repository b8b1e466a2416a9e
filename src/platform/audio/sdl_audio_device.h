#pragma once
// The default SDL audio output, opened for 32-bit float stereo. SDL runs `fill` on its own audio
// thread for every buffer the device wants.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace ravnel {

class SdlAudioDevice {
 public:
  using Fill = void (*)(void* user, float* samples, int frames);

  SdlAudioDevice() = default;
  ~SdlAudioDevice() { close(); }
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // Asks a PulseAudio server (or PipeWire's, through its PulseAudio interface) for 45 ms of
  // buffering, unless the user chose with PULSE_LATENCY_MSEC. SDL asks for one callback's worth
  // (23 ms), which wakes the sound server about twice as often; SDL cannot flush what the server
  // holds, so more would delay a pause past 50 ms. Sets the environment: call it before any
  // thread is started.
  static void chooseServerLatency();

  // Starts the audio subsystem if needed and opens the device, asking for `rate` frames per second
  // (the device may choose its own) and `bufferFrames` per callback. Returns "" or SDL's reason.
  std::string open(int rate, int bufferFrames, Fill fill, void* user);
  // Stops calling `fill` (it has returned for good when this returns) and releases the device.
  // Never waits long on a sound server that has stopped answering: SDL's close is then left to
  // finish on a thread of its own whenever the server wakes (or never, if the program ends first).
  void close();
  bool isOpen() const { return device_ != 0; }

  int rate() const { return rate_; }
  static constexpr int channels() { return 2; }

  // Buffers the device has asked for since it opened: one that has stopped asking has stalled.
  std::uint64_t callbacks() const;
  // SDL has found the device gone (a sound server that died, a card unplugged). It still calls
  // `fill` at the device's pace then, into nowhere.
  bool lost() const;

  // Read by SDL's audio thread; outlives the device if its close is left running.
  struct Callback {
    Fill fill = nullptr;
    void* user = nullptr;
    std::atomic<bool> cut{false};  // set under SDL's device lock: fill is not called after it
    std::atomic<std::uint64_t> calls{0};
  };

 private:
  std::shared_ptr<Callback> callback_;
  unsigned device_ = 0;
  int rate_ = 0;
};

}  // namespace ravnel
