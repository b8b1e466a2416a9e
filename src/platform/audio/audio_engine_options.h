#pragma once
#include <algorithm>
#include <cstddef>

namespace ravnel {

struct AudioEngineOptions {
  double bufferSeconds = 0.5;  // how much decoded audio the ring holds
  double tailSeconds = 0.15;   // how much of a file is left to play when EndOfStream is delivered
  // Asked of the device (it may choose another). Most MP3 files are 44.1 kHz: at that rate they
  // go out unresampled, which costs no CPU and keeps their joins sample-exact; the sound server
  // converts for the hardware if it must.
  int deviceRate = 44100;
  int deviceBufferFrames = 1024;
};

// How many frames the decoder keeps queued ahead of the device (never less than 50 ms' worth).
inline std::size_t queuedFrames(const AudioEngineOptions& options) {
  return static_cast<std::size_t>(std::max(0.05, options.bufferSeconds) * options.deviceRate);
}

// The ring has room for twice what the decoder keeps queued: after a flush, the frames still
// waiting to be discarded by the callback do not hold up the new ones, which are then ready at
// the callback's very next turn.
inline std::size_t ringFrames(const AudioEngineOptions& options) { return 2 * queuedFrames(options); }

}  // namespace ravnel
