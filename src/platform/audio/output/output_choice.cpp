#include "platform/audio/output/output_choice.h"

#include <vector>

#include "platform/audio/output/output_list.h"
#include "platform/audio/output/pulse_output.h"
#include "platform/audio/output/sdl_output.h"

namespace ravnel {
namespace {

using MakeOutput = std::unique_ptr<AudioOutput> (*)(const AudioEngineOptions&);

// The kinds of output, in the order each open tries them. A kind that does not serve here makes
// nothing; the last serves everywhere.
constexpr MakeOutput kOutputKinds[] = {
    &makePulseOutput,  // the sound server's stream, when a server answers (or is there but stopped)
    &makeSdlOutput,    // SDL's device: ALSA where no server is found, or the driver SDL_AUDIODRIVER names
};

}  // namespace

std::unique_ptr<AudioOutput> makeOutput(const AudioEngineOptions& options) {
  std::vector<std::unique_ptr<AudioOutput>> outputs;
  for (const MakeOutput make : kOutputKinds)
    if (auto output = make(options)) outputs.push_back(std::move(output));
  if (outputs.size() == 1) return std::move(outputs.front());
  return std::make_unique<OutputList>(std::move(outputs));
}

}  // namespace ravnel
