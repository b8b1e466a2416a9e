// What the decoder thread looks at between its turns: where the file's end is heard, how the
// output is, and whether the file is as long as its header says.
#include <cmath>
#include <memory>

#include "platform/audio/decode_pipeline.h"

namespace ravnel {
namespace {

// Decoding that ends further than this from the header's length shows the header was wrong.
constexpr double kLengthSlack = 0.05;  // seconds

}  // namespace

void DecodePipeline::checkEnd() {
  if (fileState_ != FileState::Finished && fileState_ != FileState::EndReported) return;
  // What the output will play whatever comes next: a successor must be in the ring before it.
  const std::uint64_t committed = output_.committedFrame();
  if (converterHeld_) {
    // Let the held frames out while the output has two buffers and a little more still to play.
    const std::uint64_t written = playout_.ring().writtenFrames();
    const std::uint64_t ahead = written > committed ? written - committed : 0;
    const auto margin =
        2 * static_cast<std::uint64_t>(options_.deviceBufferFrames) + static_cast<std::uint64_t>(output_.rate() / 20);
    if (ahead <= margin) {
      releaseConverter();
      output_.framesReady();
    }
  }
  const std::uint64_t left = fileEnd_ > committed ? fileEnd_ - committed : 0;
  if (fileState_ == FileState::Finished && left <= static_cast<std::uint64_t>(options_.tailSeconds * output_.rate()) &&
      playout_.outputOn()) {
    fileState_ = FileState::EndReported;
    reports_.endOfStream(positionSerial_);
  }
  if (fileState_ == FileState::EndReported && output_.heardFrame() >= fileEnd_) {
    fileState_ = FileState::Drained;
    reports_.drained(positionSerial_);
  }
}

void DecodePipeline::checkOutput() {
  switch (output_.health()) {
    case AudioOutput::Health::Lost:
      outputStalled_ = false;
      reports_.deviceLost();
      return;
    case AudioOutput::Health::Back:
      reports_.deviceBack();
      return;
    case AudioOutput::Health::Stalled:
      if (!outputStalled_) reports_.deviceStalled();
      outputStalled_ = true;
      return;
    case AudioOutput::Health::Fine:
      if (outputStalled_) reports_.deviceResumed();
      outputStalled_ = false;
      return;
  }
}

// A Xing header may lie about the length (by a little, or by years). Decoding that goes past the
// stated length starts a scan of every frame header on a worker, which tells the true length long
// before the end; the end of decoding tells it exactly, and wins.
void DecodePipeline::checkLength() {
  if (!decoder_.isOpen() || lengthSettled_) return;
  if (decodeDone_) {
    lengthSettled_ = true;
    lengthScan_.reset();
    const double end = decoder_.positionSeconds();
    if (end > 0 && std::abs(end - statedLength_) > kLengthSlack) reports_.lengthFound(openSerial_, end);
    return;
  }
  if (lengthScan_) {
    if (const std::optional<double> seconds = lengthScan_->result()) {
      lengthScan_.reset();
      lengthSettled_ = true;
      if (*seconds > 0 && std::abs(*seconds - statedLength_) > kLengthSlack)
        reports_.lengthFound(openSerial_, *seconds);
    }
    return;
  }
  if (decoder_.positionSeconds() > statedLength_ + kLengthSlack) lengthScan_ = std::make_unique<LengthScan>(path_);
}

}  // namespace ravnel
