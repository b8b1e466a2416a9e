// The decoder thread's way from the decoder, through the format stage, into the ring.
#include <algorithm>

#include "platform/audio/decode_pipeline.h"

namespace ravnel {

// The held stream's last frames into the ring, and the stream closed. The ring has room: it holds
// twice what the decoder keeps queued.
void DecodePipeline::releaseConverter() {
  if (!converterHeld_) return;
  converterHeld_ = false;
  converter_.finish();
  constexpr int channels = Playout::kChannels;
  SampleRing& ring = playout_.ring();
  while (const std::size_t frames = converter_.available()) {
    if (!converter_.take(converted_, std::min(frames, kPushFrames))) break;
    ring.push(converted_.data(), converted_.size() / channels);
  }
  converted_.clear();
  convertedDone_ = 0;
  converter_.close();
  fileEnd_ = ring.writtenFrames();
}

// Frames a flush marked stale leave the ring only as the output passes over them, when it next
// takes. An output that takes only when asked (the sound server's stream: starving after a flush,
// it writes again once told that frames are ready) is asked here; else a ring filled with them by
// a burst of seeks would hold the decoder, and the output would wait for the decoder, for good.
// True when room was made.
bool DecodePipeline::passOverStaleFrames() {
  if (fileState_ != FileState::Decoding || !output_.isOpen() || !playout_.gateOpen() || playout_.staleFrames() == 0)
    return false;
  output_.framesReady();
  return playout_.staleFrames() == 0;
}

// One step of moving audio towards the ring; false when there is nothing to do right now.
bool DecodePipeline::pump() {
  if (fileState_ != FileState::Decoding || !output_.isOpen()) return false;
  constexpr int channels = Playout::kChannels;
  SampleRing& ring = playout_.ring();
  if (convertedDone_ * channels < converted_.size()) {
    const std::size_t queued = playout_.queuedFrames();
    const std::size_t limit = bufferedFrames();
    const std::size_t wanted =
        std::min(converted_.size() / channels - convertedDone_, limit > queued ? limit - queued : 0);
    const std::size_t pushed = ring.push(converted_.data() + convertedDone_ * channels, wanted);
    convertedDone_ += pushed;
    return pushed > 0;
  }
  // A file in the device's format goes straight from the decoder into the ring.
  if (!converter_.isOpen() && decoder_.rate() == output_.rate() && decoder_.channels() == channels) return pumpDirect();
  if (!converter_.isOpen() && !converter_.open(decoder_.rate(), decoder_.channels(), output_.rate())) {
    fileState_ = FileState::Finished;
    fileEnd_ = ring.writtenFrames();
    return true;
  }
  if (const std::size_t frames = converter_.available(); frames > 0) {
    const bool got = converter_.take(converted_, std::min(frames, kPushFrames));
    convertedDone_ = 0;
    return got;
  }
  if (!input_.empty()) {
    converter_.put(input_);
    return true;
  }
  if (converterNeedsRenew_) {
    converter_.close();
    converterNeedsRenew_ = false;
    return true;
  }
  if (decodeDone_) {
    // The resampler's last frames stay in the stream for now: a file of the same format appended
    // next runs through the same filter, with no edge at the join. checkEnd() lets them out in
    // time when none comes.
    fileState_ = FileState::Finished;
    converterHeld_ = !converter_.finished();
    fileEnd_ = ring.writtenFrames() + (converterHeld_ ? converter_.held() : 0);
    output_.drain();
    return true;
  }
  const Mp3Decoder::Result result = decoder_.read(input_, kDecodeFrames);
  switch (result) {
    case Mp3Decoder::Result::Frames:
      return true;
    case Mp3Decoder::Result::NewFormat:
      // The frames before the change still belong to the current stream.
      converter_.put(input_);
      converter_.finish();
      converterNeedsRenew_ = true;
      return true;
    case Mp3Decoder::Result::Failed:
    case Mp3Decoder::Result::Done:
      stopDecoding(result);
      return true;
  }
  return false;
}

void DecodePipeline::stopDecoding(Mp3Decoder::Result result) {
  if (dropLostFile()) return;
  if (result == Mp3Decoder::Result::Failed) reports_.decodeFailed(positionSerial_, cannotPlay(decoder_.failure()));
  decodeDone_ = true;
}

// pump() for a file in the device's format: decoding writes into the ring's free slots.
bool DecodePipeline::pumpDirect() {
  SampleRing& ring = playout_.ring();
  if (!input_.empty()) {  // what openFile() read to see that the file plays
    converted_.swap(input_);
    input_.clear();
    convertedDone_ = 0;
    return true;
  }
  if (decodeDone_) {
    fileState_ = FileState::Finished;
    fileEnd_ = ring.writtenFrames();
    output_.drain();
    return true;
  }
  const std::size_t queued = playout_.queuedFrames();
  const std::size_t limit = bufferedFrames();
  const SampleRing::Run run = ring.writable();
  const std::size_t wanted = std::min({run.frames, limit > queued ? limit - queued : 0, kDecodeFrames});
  if (wanted == 0) return false;
  std::size_t frames = 0;
  const Mp3Decoder::Result result = decoder_.read(run.samples, wanted, frames);
  ring.commit(frames);
  switch (result) {
    case Mp3Decoder::Result::Frames:
    case Mp3Decoder::Result::NewFormat:  // the next step finds the new format
      return true;
    case Mp3Decoder::Result::Failed:
    case Mp3Decoder::Result::Done:
      stopDecoding(result);
      return true;
  }
  return false;
}

}  // namespace ravnel
