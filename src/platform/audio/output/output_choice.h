#pragma once
// The output a player plays on when none is given.
#include <memory>

#include "platform/audio/audio_engine_options.h"
#include "platform/audio/output/audio_output.h"

namespace ravnel {

std::unique_ptr<AudioOutput> makeOutput(const AudioEngineOptions& options);

}  // namespace ravnel
