#include "platform/audio/decode_pipeline.h"

#include "text/outside_text.h"
#include "text/paths.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace ravnel {
namespace {

constexpr int kPumpStepsPerTurn = 32;  // work between two looks at the command queue
// How long the decoder sleeps when the ring is full (the output wakes it sooner, once half the
// ring has played, for a refill in one burst), when a file's end is near (the end is reported to
// within this), and when it has nothing to do at all (commands wake it at once).
constexpr std::chrono::milliseconds kRingFullWait{1000};
constexpr std::chrono::milliseconds kEndNearWait{10};
constexpr std::chrono::milliseconds kIdleWait{1000};

}  // namespace

DecodePipeline::DecodePipeline(const AudioEngineOptions& options, Playout& playout, AudioOutput& output,
                               Reports& reports)
    : options_(options), playout_(playout), output_(output), reports_(reports) {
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
    // Each step's frames are offered at once: an output waiting for its first (after a flush)
    // starts a step sooner. While the gate is closed a flush is on its way: what would be
    // pushed now is never heard, and only fills the ring.
    for (int i = 0; i < kPumpStepsPerTurn && playout_.gateOpen() && pump(); ++i) {
      progress = true;
      output_.framesReady();
    }
    if (!progress) progress = passOverStaleFrames();
    checkEnd();
    checkOutput();  // at least once a second: no wait below is longer
    checkLength();
    lock.lock();
    if (progress || quit_ || !commands_.empty()) continue;
    const bool waiting = output_.isOpen() && fileState_ != FileState::None && fileState_ != FileState::Drained;
    if (waiting && fileState_ == FileState::Decoding) {
      playout_.ringWhenQueuedFallsTo(bufferedFrames() / 2);
      // The output may have taken the ring down to there before it was told to ring.
      if (playout_.queuedFrames() <= bufferedFrames() / 2 && playout_.gateOpen() && playout_.staleFrames() == 0)
        continue;
    }
    lock.unlock();
    playout_.doorbell().wait(!waiting ? kIdleWait : fileState_ == FileState::Decoding ? kRingFullWait : kEndNearWait);
    lock.lock();
  }
  lock.unlock();
  output_.close();  // the output has stopped for good after this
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
  droppedForCommand_ = false;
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
  ensureOutput(command.commandSerial);
}

void DecodePipeline::handleSeek(const Command& command, double seconds) {
  positionSerial_ = command.positionSerial;
  flushRing();
  // A file given up for a command that came while a read waited (a Stop) is not broken: it is
  // opened again to go where this one asks, and a Play then goes on from there.
  if (!decoder_.isOpen() && (!droppedForCommand_ || !openFile(command.openSerial, false))) return;
  input_.clear();
  const double reached = decoder_.seek(seconds);
  if (dropLostFile()) return;
  decodeDone_ = false;
  fileState_ = FileState::Decoding;
  setSegment(command.positionSerial, reached, playout_.ring().writtenFrames());
  if (command.kind == Command::Kind::Seek && playout_.outputOn()) ensureOutput(command.commandSerial);
}

void DecodePipeline::handlePlay(const Command& command) {
  // A file that could not be opened gets another try: it may be there now.
  if (!decoder_.isOpen() && !path_.empty()) {
    positionSerial_ = command.positionSerial;
    flushRing();
    if (!openFile(command.openSerial, !droppedForCommand_)) return;
    setSegment(command.positionSerial, 0.0, playout_.ring().writtenFrames());
  }
  ensureOutput(command.commandSerial);
}

std::string DecodePipeline::cannotPlay(const std::string& reason) const {
  return "Cannot play " + quotedName(lastComponent(path_)) + ": " + reason;
}

bool DecodePipeline::openFile(std::uint64_t openSerial, bool announce) {
  openSerial_ = openSerial;  // a read that waits says so for this file
  droppedForCommand_ = false;
  std::string reason = decoder_.open(path_);
  // A file only counts as playable once it has given some audio.
  bool ended = false;
  while (reason.empty() && input_.empty() && !ended) {
    const Mp3Decoder::Result result = decoder_.read(input_, kDecodeFrames);
    ended = result == Mp3Decoder::Result::Done || result == Mp3Decoder::Result::Failed;
    if (ended && input_.empty()) reason = "not an MP3 file";
  }
  if (decoder_.givenUp()) {
    closeFile();  // the command that gave it up says what comes next
    droppedForCommand_ = true;
    return false;
  }
  if (!reason.empty()) {
    closeFile();
    reports_.openFailed(openSerial, cannotPlay(reason));
    return false;
  }
  fileState_ = FileState::Decoding;
  decodeDone_ = ended;
  statedLength_ = decoder_.durationSeconds();
  lengthSettled_ = false;
  lengthScan_.reset();
  // No MP3 stream takes fewer than 1000 bytes a second (8 kbit/s): a header claiming more time
  // than that is a lie to find out at once, not after hours of playing.
  if (statedLength_ > static_cast<double>(decoder_.fileBytes()) / 1000.0 + 1.0)
    lengthScan_ = std::make_unique<LengthScan>(path_);
  if (announce) reports_.opened(openSerial, statedLength_);
  return true;
}

bool DecodePipeline::ensureOutput(std::uint64_t commandSerial) {
  if (output_.isOpen()) return true;
  const std::string reason = output_.open(options_.deviceRate, playout_);
  if (!reason.empty()) {
    reports_.deviceFailed(commandSerial, cannotPlay("no audio output (" + reason + ")"));
    return false;
  }
  outputStalled_ = false;
  std::lock_guard lock(mutex_);
  segment_.rate = output_.rate();
  return true;
}

void DecodePipeline::flushRing() {
  converted_.clear();
  convertedDone_ = 0;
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
  converted_.clear();
  convertedDone_ = 0;
  decodeDone_ = false;
  fileState_ = FileState::None;
}

void DecodePipeline::setSegment(std::uint64_t positionSerial, double baseSeconds, std::uint64_t startFrame) {
  std::lock_guard lock(mutex_);
  segment_ = Segment{positionSerial, startFrame, baseSeconds, output_.isOpen() ? output_.rate() : options_.deviceRate};
}

// Called by a read of the file that waits, on this thread.
bool DecodePipeline::commandWaitsOnFile() const {
  std::lock_guard lock(mutex_);
  return quit_ || std::any_of(commands_.begin(), commands_.end(), [](const Command& command) {
           return command.kind == Command::Kind::Open || command.kind == Command::Kind::Stop;
         });
}

bool DecodePipeline::dropLostFile() {
  if (!decoder_.givenUp()) return false;
  closeFile();
  droppedForCommand_ = true;
  return true;
}

std::size_t DecodePipeline::bufferedFrames() const { return queuedFrames(options_); }

}  // namespace ravnel
