#pragma once
// The resampling and format stage, on the decoder thread: a file's float frames at its own rate
// and channel count go in, the device's stereo float frames at the device's rate come out, through
// one SDL_AudioStream per run of same-format audio: files of one format joined gaplessly share it,
// so its filter runs straight through the join.
#include <cstddef>
#include <cstdint>
#include <vector>

struct _SDL_AudioStream;

namespace ravnel {

class FormatConverter {
 public:
  FormatConverter() = default;
  ~FormatConverter() { close(); }
  FormatConverter(const FormatConverter&) = delete;
  FormatConverter& operator=(const FormatConverter&) = delete;

  // Starts a new stream from the given input format to stereo at outputRate; false if SDL cannot.
  bool open(int inputRate, int inputChannels, int outputRate);
  void close();
  bool isOpen() const { return stream_ != nullptr; }

  // Moves the frames in (and empties `frames`).
  void put(std::vector<float>& frames);
  // The input has ended: let the last frames out.
  void finish();
  bool finished() const { return finished_; }

  int inputRate() const { return inputRate_; }
  int inputChannels() const { return inputChannels_; }

  // Output frames ready to take; once finished, only those the input's own frames make.
  std::size_t available() const;
  // Output frames the input so far will still make, held back by the resampler until more input
  // (or finish()) comes.
  std::size_t held() const;
  // Replaces `out` with up to maxFrames output frames; false when none came.
  bool take(std::vector<float>& out, std::size_t maxFrames);

 private:
  _SDL_AudioStream* stream_ = nullptr;
  int inputRate_ = 0;
  int inputChannels_ = 0;
  int outputRate_ = 0;
  bool finished_ = false;           // finish() has run for this stream
  std::uint64_t inputFrames_ = 0;   // file frames put in
  std::uint64_t outputFrames_ = 0;  // device frames taken out
};

}  // namespace ravnel
