#pragma once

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

}  // namespace ravnel
