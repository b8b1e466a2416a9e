#include "platform/audio/format_converter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/playout.h"

namespace ravnel {
namespace {
constexpr int kOutputChannels = Playout::kChannels;
}  // namespace

bool FormatConverter::open(int inputRate, int inputChannels, int outputRate) {
  close();
  inputRate_ = inputRate;
  inputChannels_ = inputChannels;
  outputRate_ = outputRate;
  stream_ = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(inputChannels), inputRate, AUDIO_F32SYS,
                               static_cast<Uint8>(kOutputChannels), outputRate);
  finished_ = false;
  inputFrames_ = 0;
  outputFrames_ = 0;
  return stream_ != nullptr;
}

void FormatConverter::close() {
  if (!stream_) return;
  SDL_FreeAudioStream(stream_);
  stream_ = nullptr;
}

void FormatConverter::put(std::vector<float>& frames) {
  if (frames.empty()) return;
  SDL_AudioStreamPut(stream_, frames.data(), static_cast<int>(frames.size() * sizeof(float)));
  inputFrames_ += frames.size() / static_cast<std::size_t>(std::max(1, inputChannels_));
  frames.clear();
}

// SDL's resampler holds back the last few hundred input frames and its flush does not always let
// them out, so silence goes in after them and only the frames the file's own input makes are taken
// (see available()).
void FormatConverter::finish() {
  const int padding =
      static_cast<int>(std::ceil(512.0 * std::max(1.0, static_cast<double>(inputRate_) / outputRate_))) + 64;
  const std::vector<float> silence(static_cast<std::size_t>(padding) * inputChannels_, 0.0f);
  SDL_AudioStreamPut(stream_, silence.data(), static_cast<int>(silence.size() * sizeof(float)));
  SDL_AudioStreamFlush(stream_);
  finished_ = true;
}

std::size_t FormatConverter::available() const {
  std::size_t frames =
      static_cast<std::size_t>(std::max(0, SDL_AudioStreamAvailable(stream_))) / (sizeof(float) * kOutputChannels);
  // Past the input's own frames there is only the padding put in by finish().
  if (finished_) frames = std::min(frames, held());
  return frames;
}

std::size_t FormatConverter::held() const {
  if (!stream_ || inputRate_ <= 0) return 0;
  const auto expected =
      static_cast<std::uint64_t>(std::llround(static_cast<double>(inputFrames_) * outputRate_ / inputRate_));
  return static_cast<std::size_t>(expected > outputFrames_ ? expected - outputFrames_ : 0);
}

bool FormatConverter::take(std::vector<float>& out, std::size_t maxFrames) {
  out.resize(maxFrames * kOutputChannels);
  const int got = SDL_AudioStreamGet(stream_, out.data(), static_cast<int>(out.size() * sizeof(float)));
  out.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(float) : 0);
  outputFrames_ += out.size() / kOutputChannels;
  return got > 0;
}

}  // namespace ravnel
