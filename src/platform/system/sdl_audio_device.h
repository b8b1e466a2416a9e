#pragma once
// The default SDL audio output, opened for 32-bit float stereo. SDL runs `fill` on its own audio
// thread for every buffer the device wants.
#include <string>

namespace ravnel {

class SdlAudioDevice {
 public:
  using Fill = void (*)(void* user, float* samples, int frames);

  SdlAudioDevice() = default;
  ~SdlAudioDevice() { close(); }
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // Starts the audio subsystem if needed and opens the device, asking for `rate` frames per second
  // (the device may choose its own) and `bufferFrames` per callback. Returns "" or SDL's reason.
  std::string open(int rate, int bufferFrames, Fill fill, void* user);
  // Stops the callback (it has returned for good when this returns) and releases the device.
  void close();
  bool isOpen() const { return device_ != 0; }

  int rate() const { return rate_; }
  static constexpr int channels() { return 2; }

 private:
  // Set before the device opens and read by SDL's audio thread only while it is open.
  Fill fill_ = nullptr;
  void* user_ = nullptr;
  unsigned device_ = 0;
  int rate_ = 0;
};

}  // namespace ravnel
