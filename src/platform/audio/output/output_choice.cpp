#include "platform/audio/output/output_choice.h"

#include "platform/audio/output/sdl_output.h"

namespace ravnel {

std::unique_ptr<AudioOutput> makeOutput(const AudioEngineOptions& options) {
  return std::make_unique<SdlOutput>(options.deviceBufferFrames);
}

}  // namespace ravnel
