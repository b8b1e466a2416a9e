#include "platform/audio/decode_pipeline.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace ravnel {
namespace {

constexpr std::size_t kDecodeFrames = 4096;  // frames asked of the decoder per read
constexpr std::size_t kPushFrames = 8192;    // device frames taken from the converter per step
constexpr int kPumpStepsPerTurn = 32;        // work between two looks at the command queue
// How long the decoder sleeps when the ring is full (the callback wakes it sooner, once half the
// ring has played, for a refill in one burst), when a file's end is near (the end is reported to
// within this), and when it has nothing to do at all (commands wake it at once).
constexpr std::chrono::milliseconds kRingFullWait{1000};
constexpr std::chrono::milliseconds kEndNearWait{10};
constexpr std::chrono::milliseconds kIdleWait{1000};
// A device that asks for no audio for this long while playing has stalled (a sound server that
// was stopped, say); its buffers last a few tens of milliseconds.
constexpr std::chrono::milliseconds kStallTime{2000};
// Decoding that ends further than this from the header's length shows the header was wrong.
constexpr double kLengthSlack = 0.05;  // seconds

std::size_t lowWaterFrames(const AudioEngineOptions& options) { return queuedFrames(options) / 2; }

}  // namespace

DecodePipeline::DecodePipeline(const AudioEngineOptions& options, Playout& playout, Reports& reports)
    : options_(options), playout_(playout), reports_(reports) {
  thread_ = std::thread([this] { run(); });
}

void DecodePipeline::quit() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  playout_.doorbell().ring();
  thread_.join();
}

// ---------------------------------------------------------------------------------------------
// Window thread

void DecodePipeline::send(Command command) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
  }
  playout_.doorbell().ring();
}

DecodePipeline::Segment DecodePipeline::segment() const {
  std::lock_guard lock(mutex_);
  return segment_;
}

// ---------------------------------------------------------------------------------------------
// Decoder thread

void DecodePipeline::run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!commands_.empty()) {
      Command command = std::move(commands_.front());
      commands_.pop_front();
      // A seek or stop followed by another flushing command would only be undone by it (a seek
      // bar being dragged, or the window's rewind-then-load).
      const bool superseded = (command.kind == Command::Kind::Seek || command.kind == Command::Kind::Stop) &&
                              std::any_of(commands_.begin(), commands_.end(), [](const Command& later) {
                                return later.kind == Command::Kind::Seek || later.kind == Command::Kind::Stop ||
                                       (later.kind == Command::Kind::Open && !later.append);
                              });
      lock.unlock();
      if (!superseded) handle(command);
      lock.lock();
      continue;
    }
    lock.unlock();
    bool progress = false;
    for (int i = 0; i < kPumpStepsPerTurn && pump(); ++i) progress = true;
    checkEnd();
    checkDevice();  // at least once a second: no wait below is longer
    checkLength();
    lock.lock();
    if (progress || quit_ || !commands_.empty()) continue;
    const bool waiting = device_.isOpen() && fileState_ != FileState::None && fileState_ != FileState::Drained;
    if (waiting && fileState_ == FileState::Decoding) playout_.ringWhenQueuedFallsTo(lowWaterFrames(options_));
    lock.unlock();
    playout_.doorbell().wait(!waiting ? kIdleWait : fileState_ == FileState::Decoding ? kRingFullWait : kEndNearWait);
    lock.lock();
  }
  lock.unlock();
  device_.close();  // the callback has stopped for good after this
  closeFile();
  SDL_TLSCleanup();  // SDL keeps per-thread error text; this thread is not one SDL made
}

void DecodePipeline::handle(const Command& command) {
  switch (command.kind) {
    case Command::Kind::Open:
      handleOpen(command);
      break;
    case Command::Kind::Seek:
      handleSeek(command, command.seconds);
      break;
    case Command::Kind::Stop:
      handleSeek(command, 0.0);
      break;
    case Command::Kind::Play:
      handlePlay(command);
      break;
  }
  playout_.markHandled(command.gateSerial);
}

void DecodePipeline::handleOpen(const Command& command) {
  positionSerial_ = command.positionSerial;
  const bool join = command.append && (fileState_ == FileState::EndReported || fileState_ == FileState::Drained);
  if (!join) flushRing();
  closeFile(join);
  path_ = command.path;
  if (path_.empty()) return;
  if (!openFile(command.openSerial)) return;
  // A file of the same format goes on through the stream that holds the last frames of the one
  // before; another format needs a stream of its own, so those frames come out first.
  if (converterHeld_ &&
      (decoder_.rate() != converter_.inputRate() || decoder_.channels() != converter_.inputChannels()))
    releaseConverter();
  converterHeld_ = false;
  // Joined, the file starts where the one before ends, frames still in the stream included.
  setSegment(command.positionSerial, 0.0, join ? fileEnd_ : playout_.ring().writtenFrames());
  ensureDevice(command.commandSerial);
}

void DecodePipeline::handleSeek(const Command& command, double seconds) {
  positionSerial_ = command.positionSerial;
  flushRing();
  if (!decoder_.isOpen()) return;
  input_.clear();
  const double reached = decoder_.seek(seconds);
  if (dropLostFile()) return;
  decodeDone_ = false;
  fileState_ = FileState::Decoding;
  setSegment(command.positionSerial, reached, playout_.ring().writtenFrames());
  if (command.kind == Command::Kind::Seek && playout_.outputOn()) ensureDevice(command.commandSerial);
}

void DecodePipeline::handlePlay(const Command& command) {
  // A file that could not be opened gets another try: it may be there now.
  if (!decoder_.isOpen() && !path_.empty()) {
    positionSerial_ = command.positionSerial;
    flushRing();
    if (!openFile(command.openSerial)) return;
    setSegment(command.positionSerial, 0.0, playout_.ring().writtenFrames());
  }
  ensureDevice(command.commandSerial);
}

std::string DecodePipeline::cannotPlay(const std::string& reason) const {
  return "Cannot play " + std::filesystem::path(path_).filename().string() + ": " + reason;
}

bool DecodePipeline::openFile(std::uint64_t openSerial) {
  std::string reason = decoder_.open(path_);
  // A file only counts as playable once it has given some audio.
  bool ended = false;
  while (reason.empty() && input_.empty() && !ended) {
    const Mp3Decoder::Result result = decoder_.read(input_, kDecodeFrames);
    ended = result == Mp3Decoder::Result::Done || result == Mp3Decoder::Result::Failed;
    if (ended && input_.empty()) reason = decoder_.stalled() ? decoder_.failure() : "not an MP3 file";
  }
  if (decoder_.givenUp()) {
    closeFile();  // the command that gave it up says what comes next
    return false;
  }
  if (!reason.empty()) {
    closeFile();
    reports_.openFailed(openSerial, cannotPlay(reason));
    return false;
  }
  fileState_ = FileState::Decoding;
  decodeDone_ = ended;
  openSerial_ = openSerial;
  statedLength_ = decoder_.durationSeconds();
  lengthSettled_ = false;
  lengthScan_.reset();
  // No MP3 stream takes fewer than 1000 bytes a second (8 kbit/s): a header claiming more time
  // than that is a lie to find out at once, not after hours of playing.
  if (statedLength_ > static_cast<double>(decoder_.fileBytes()) / 1000.0 + 1.0)
    lengthScan_ = std::make_unique<LengthScan>(path_);
  reports_.opened(openSerial, statedLength_);
  return true;
}

bool DecodePipeline::ensureDevice(std::uint64_t commandSerial) {
  if (device_.isOpen()) return true;
  const std::string reason =
      device_.open(options_.deviceRate, options_.deviceBufferFrames, &Playout::fillThunk, &playout_);
  if (!reason.empty()) {
    reports_.deviceFailed(commandSerial, cannotPlay("no audio output (" + reason + ")"));
    return false;
  }
  deviceCalls_ = device_.callbacks();
  deviceCalledAt_ = std::chrono::steady_clock::now();
  deviceStalled_ = false;
  std::lock_guard lock(mutex_);
  segment_.rate = device_.rate();
  return true;
}

void DecodePipeline::flushRing() {
  output_.clear();
  outputDone_ = 0;
  converterHeld_ = false;
  converter_.close();
  converterNeedsRenew_ = false;
  playout_.discardQueued();
}

void DecodePipeline::closeFile(bool keepHeldStream) {
  decoder_.close();
  lengthScan_.reset();
  if (!keepHeldStream) releaseConverter();
  if (!converterHeld_) converter_.close();
  converterNeedsRenew_ = false;
  input_.clear();
  output_.clear();
  outputDone_ = 0;
  decodeDone_ = false;
  fileState_ = FileState::None;
}

void DecodePipeline::setSegment(std::uint64_t positionSerial, double baseSeconds, std::uint64_t startFrame) {
  std::lock_guard lock(mutex_);
  segment_ = Segment{positionSerial, startFrame, baseSeconds, device_.isOpen() ? device_.rate() : options_.deviceRate};
}

// The held stream's last frames into the ring, and the stream closed. The ring has room: it holds
// twice what the decoder keeps queued.
void DecodePipeline::releaseConverter() {
  if (!converterHeld_) return;
  converterHeld_ = false;
  converter_.finish();
  constexpr int channels = SdlAudioDevice::channels();
  SampleRing& ring = playout_.ring();
  while (const std::size_t frames = converter_.available()) {
    if (!converter_.take(output_, std::min(frames, kPushFrames))) break;
    ring.push(output_.data(), output_.size() / channels);
  }
  output_.clear();
  outputDone_ = 0;
  converter_.close();
  fileEnd_ = ring.writtenFrames();
}

// One step of moving audio towards the ring; false when there is nothing to do right now.
bool DecodePipeline::pump() {
  if (fileState_ != FileState::Decoding || !device_.isOpen()) return false;
  constexpr int channels = SdlAudioDevice::channels();
  SampleRing& ring = playout_.ring();
  if (outputDone_ * channels < output_.size()) {
    const std::size_t queued = playout_.queuedFrames();
    const std::size_t limit = queuedFrames(options_);
    const std::size_t wanted = std::min(output_.size() / channels - outputDone_, limit > queued ? limit - queued : 0);
    const std::size_t pushed = ring.push(output_.data() + outputDone_ * channels, wanted);
    outputDone_ += pushed;
    return pushed > 0;
  }
  // A file in the device's format goes straight from the decoder into the ring.
  if (!converter_.isOpen() && decoder_.rate() == device_.rate() && decoder_.channels() == channels) return pumpDirect();
  if (!converter_.isOpen() && !converter_.open(decoder_.rate(), decoder_.channels(), device_.rate())) {
    fileState_ = FileState::Finished;
    fileEnd_ = ring.writtenFrames();
    return true;
  }
  if (const std::size_t frames = converter_.available(); frames > 0) {
    const bool got = converter_.take(output_, std::min(frames, kPushFrames));
    outputDone_ = 0;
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

// Called by a read of the file that waits, on this thread.
bool DecodePipeline::commandWaitsOnFile() const {
  std::lock_guard lock(mutex_);
  return quit_ || std::any_of(commands_.begin(), commands_.end(), [](const Command& command) {
           return command.kind == Command::Kind::Open || command.kind == Command::Kind::Stop;
         });
}

bool DecodePipeline::dropLostFile() {
  if (!decoder_.stalled() && !decoder_.givenUp()) return false;
  if (decoder_.stalled()) reports_.fileStalled(positionSerial_, cannotPlay(decoder_.failure()));
  closeFile();
  return true;
}

// pump() for a file in the device's format: decoding writes into the ring's free slots.
bool DecodePipeline::pumpDirect() {
  SampleRing& ring = playout_.ring();
  if (!input_.empty()) {  // what openFile() read to see that the file plays
    output_.swap(input_);
    input_.clear();
    outputDone_ = 0;
    return true;
  }
  if (decodeDone_) {
    fileState_ = FileState::Finished;
    fileEnd_ = ring.writtenFrames();
    return true;
  }
  const std::size_t queued = playout_.queuedFrames();
  const std::size_t limit = queuedFrames(options_);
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

void DecodePipeline::checkEnd() {
  if (fileState_ != FileState::Finished && fileState_ != FileState::EndReported) return;
  if (converterHeld_) {
    // Let the held frames out while the device has two buffers and a little more still to play.
    const std::uint64_t inRing = playout_.ring().writtenFrames() - playout_.ring().readFrames();
    const auto margin =
        2 * static_cast<std::uint64_t>(options_.deviceBufferFrames) + static_cast<std::uint64_t>(device_.rate() / 20);
    if (inRing <= margin) releaseConverter();
  }
  const std::uint64_t played = playout_.ring().readFrames();
  const std::uint64_t left = fileEnd_ > played ? fileEnd_ - played : 0;
  if (fileState_ == FileState::Finished && left <= static_cast<std::uint64_t>(options_.tailSeconds * device_.rate()) &&
      playout_.outputOn()) {
    fileState_ = FileState::EndReported;
    reports_.endOfStream(positionSerial_);
  }
  if (fileState_ == FileState::EndReported && left == 0) {
    fileState_ = FileState::Drained;
    reports_.drained(positionSerial_);
  }
}

void DecodePipeline::checkDevice() {
  if (!device_.isOpen()) return;
  if (device_.lost()) {
    // SDL goes on calling back into nowhere, which would count as played: close it now.
    device_.close();
    deviceStalled_ = false;
    reports_.deviceLost();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t calls = device_.callbacks();
  if (calls != deviceCalls_) {
    deviceCalls_ = calls;
    deviceCalledAt_ = now;
    if (deviceStalled_) {
      deviceStalled_ = false;
      reports_.deviceResumed();
    }
  } else if (!playout_.outputOn()) {
    deviceCalledAt_ = now;  // a pause is no stall: count from when playing starts again
  } else if (!deviceStalled_ && now - deviceCalledAt_ >= kStallTime) {
    deviceStalled_ = true;
    reports_.deviceStalled();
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
