/*
 * Moves audio one way, from the decoder through input_, SDL's stream and output_ into the ring,
 * while control comes from the window as stamped commands in a queue. Calls such as setFileName()
 * and play() change the window's own state at once and then send a command; the decoder thread
 * handles commands in order and runs pump() and checkEnd() between them. Its results return
 * through post() with the serial they were started under, and the handlers drop those that newer
 * calls have overtaken. Flushing commands also close a gate, which keeps fill() silent until the
 * decoder has caught up.
 */
#include "platform/system/audio_engine.h"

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
// How long the decoder sleeps when the ring is full (it holds half a second, so a quarter of that
// is refilled with room to spare), when a file's end is near (the end is reported to within this),
// and when it has nothing to do at all (commands wake it at once).
constexpr std::chrono::milliseconds kRingFullWait{40};
constexpr std::chrono::milliseconds kEndNearWait{10};
constexpr std::chrono::milliseconds kIdleWait{1000};

// With the defaults 0.5 s at 44100 Hz gives 22050 frames, in a ring of 44100. The floor of 0.05 s
// keeps a tiny or negative setting from leaving no buffer at all.
std::size_t bufferedFrames(const AudioEngine::Options& options) {
  return static_cast<std::size_t>(std::max(0.05, options.bufferSeconds) * options.deviceRate);
}

// The ring has room for twice what the decoder keeps queued: after a flush, the frames still
// waiting to be discarded by the callback do not hold up the new ones, which are then ready at
// the callback's very next turn.
std::size_t ringFrames(const AudioEngine::Options& options) { return 2 * bufferedFrames(options); }

}  // namespace

AudioEngine::AudioEngine(Dispatcher dispatcher) : AudioEngine(std::move(dispatcher), Options{}) {}

AudioEngine::AudioEngine(Dispatcher dispatcher, Options options)
    : dispatcher_(std::move(dispatcher)),
      options_(options),
      ring_(ringFrames(options), SdlAudioDevice::channels()) {
  thread_ = std::thread([this] { run(); });
}

// Order matters: output goes off first, quit_ is set under the mutex so that the decoder cannot
// miss it between its check and its wait, and alive_ is dropped only after the join. Closures
// still waiting in the dispatcher then find the weak pointer expired and do nothing.
AudioEngine::~AudioEngine() {
  outputOn_.store(false, std::memory_order_release);
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
  alive_.reset();
}

// ---------------------------------------------------------------------------------------------
// Window thread

void AudioEngine::setListener(Listener listener) { listener_ = std::move(listener); }

void AudioEngine::setStatusListener(std::function<void()> listener) {
  statusListener_ = std::move(listener);
}

std::string AudioEngine::fileName() const { return fileName_; }

MediaPlayer::PlayState AudioEngine::playState() const { return playState_; }

double AudioEngine::duration() const { return duration_; }

double AudioEngine::volume() const { return volume_.load(std::memory_order_relaxed); }

void AudioEngine::setVolume(double volume) {
  volume_.store(static_cast<float>(std::clamp(volume, 0.0, 1.0)), std::memory_order_relaxed);
}

// An error outranks the play state, so a file that broke while decoding shows its reason even
// while its remaining audio is still playing.
std::string AudioEngine::statusText() const {
  if (!errorText_.empty()) return errorText_;
  switch (playState_) {
    case PlayState::Playing: return "Playing";
    case PlayState::Paused: return "Paused";
    case PlayState::Stopped: break;
  }
  return "Stopped";
}

// Counts from what the callback has consumed, not from what was decoded. With a segment starting
// at frame 100000, a base of 30 s and a rate of 44100, 144100 frames read means 31 s.
double AudioEngine::currentPosition() const {
  if (fileName_.empty()) return 0.0;
  Segment segment;
  {
    std::lock_guard lock(mutex_);
    segment = segment_;
  }
  const std::uint64_t played = ring_.readFrames();
  // The hint stands in while the decoder has not yet handled the latest seek or open, and also
  // during a gapless join, when the callback is still playing the previous file's tail ahead of
  // startFrame.
  if (segment.positionSerial != positionSerial_ || played < segment.startFrame || segment.rate <= 0)
    return hintSeconds_;
  return segment.baseSeconds + static_cast<double>(played - segment.startFrame) / segment.rate;
}

// Copies the serials as they are now, so callers raise openSerial_ and positionSerial_ first. A
// flushing command closes the gate here, before it is even queued; a non-flushing one carries the
// current gate serial, so handling it never moves flushedSerial_ backwards.
AudioEngine::Command AudioEngine::stamped(Command::Kind kind, bool flushes) {
  if (flushes) {
    ++gateSerial_;
    gate_.store(gateSerial_, std::memory_order_release);
  }
  Command command{kind, {}, 0.0, false, ++commandSerial_, openSerial_, positionSerial_, gateSerial_};
  return command;
}

void AudioEngine::send(Command command) {
  {
    std::lock_guard lock(mutex_);
    commands_.push_back(std::move(command));
  }
  wake_.notify_one();
}

void AudioEngine::setFileName(const std::string& path) {
  // Has to be read before ended_ is cleared below. An empty path never joins: closing the file
  // cuts the tail off.
  const bool append = ended_ && !path.empty();
  const PlayState before = playState_;
  pendingRewind_ = false;
  ended_ = false;
  fileName_ = path;
  duration_ = 0.0;
  errorText_.clear();
  hintSeconds_ = 0.0;
  ++openSerial_;
  ++positionSerial_;
  Command command = stamped(Command::Kind::Open, !append);
  command.path = path;
  command.append = append;
  if (path.empty()) {
    playState_ = PlayState::Stopped;
    outputOn_.store(false, std::memory_order_release);
    if (before != playState_) post([this] { firePlayState(); });
  } else {
    // Playing is assumed before the file has been opened. Listeners hear of it from onOpened(), or
    // of the failure from onOpenFailed(), so nothing is posted here.
    playState_ = PlayState::Playing;
    outputOn_.store(true, std::memory_order_release);
  }
  send(std::move(command));
}

void AudioEngine::setCurrentPosition(double seconds) {
  if (fileName_.empty()) return;
  if (seconds == 0.0 && ended_) {
    // See the gapless rule: most likely the window is about to load the next file.
    if (!pendingRewind_) {
      pendingRewind_ = true;
      post([this] {
        // The flag is tested when the closure runs: setFileName(), stop() and seekNow() clear it,
        // and any of them in the meantime cancels this rewind.
        if (pendingRewind_) seekNow(0.0);
      });
    }
    return;
  }
  seekNow(seconds);
}

void AudioEngine::seekNow(double seconds) {
  pendingRewind_ = false;
  ended_ = false;
  // Infinite, NaN and negative positions become 0. There is no upper limit here; the decoder
  // reports the position it really reached, and that becomes the segment's base.
  hintSeconds_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
  ++positionSerial_;
  Command command = stamped(Command::Kind::Seek, true);
  command.seconds = hintSeconds_;
  send(std::move(command));
}

void AudioEngine::play() {
  if (fileName_.empty()) return;
  // A repeated play() does nothing unless an error is showing; then it goes on, clears the error
  // and gives the decoder another try.
  if (playState_ == PlayState::Playing && errorText_.empty()) return;
  // After the file has played out, playing again starts it from the beginning.
  if (ended_ && playState_ == PlayState::Stopped) seekNow(0.0);
  errorText_.clear();
  playState_ = PlayState::Playing;
  outputOn_.store(true, std::memory_order_release);
  // outputOn_ alone would resume a paused file, but the command also lets the decoder open a
  // device or a file that failed earlier.
  send(stamped(Command::Kind::Play, false));
  post([this] { firePlayState(); });
}

// Sends no command: the callback stops taking frames, so the position stands still and the ring
// keeps its audio for play() to resume exactly there. The decoder goes on filling up to its limit.
void AudioEngine::pause() {
  if (playState_ != PlayState::Playing) return;
  playState_ = PlayState::Paused;
  outputOn_.store(false, std::memory_order_release);
  post([this] { firePlayState(); });
}

// Unlike pause(), this throws the queued audio away and rewinds to 0. The file stays open, so a
// later play() needs no new open.
void AudioEngine::stop() {
  if (fileName_.empty()) return;
  const bool changed = playState_ != PlayState::Stopped || !errorText_.empty();
  playState_ = PlayState::Stopped;
  outputOn_.store(false, std::memory_order_release);
  errorText_.clear();
  pendingRewind_ = false;
  ended_ = false;
  hintSeconds_ = 0.0;
  ++positionSerial_;
  send(stamped(Command::Kind::Stop, true));
  if (changed) post([this] { firePlayState(); });
}

void AudioEngine::post(std::function<void()> closure) {
  dispatcher_([alive = aliveWeak_, closure = std::move(closure)] {
    if (alive.lock()) closure();
  });
}

void AudioEngine::firePlayState() {
  if (listener_.playStateChange) listener_.playStateChange();
  fireStatus();
}

void AudioEngine::fireStatus() {
  if (statusListener_) statusListener_();
}

void AudioEngine::onOpened(std::uint64_t openSerial, double duration) {
  // The result of an open that a later setFileName() has replaced; taking it would put the old
  // file's duration on the new one.
  if (openSerial != openSerial_) return;
  duration_ = duration;
  if (listener_.openStateChange) listener_.openStateChange();
  firePlayState();
}

void AudioEngine::onOpenFailed(std::uint64_t openSerial, std::string text) {
  if (openSerial != openSerial_) return;
  errorText_ = std::move(text);
  playState_ = PlayState::Stopped;
  outputOn_.store(false, std::memory_order_release);
  firePlayState();
}

void AudioEngine::onDeviceFailed(std::uint64_t commandSerial, std::string text) {
  // Compared with the latest command of any kind, so a failure is ignored once the window has sent
  // something newer, whose handling may try the device again.
  if (commandSerial != commandSerial_) return;
  errorText_ = std::move(text);
  playState_ = PlayState::Stopped;
  outputOn_.store(false, std::memory_order_release);
  firePlayState();
}

// The play state is left alone: the audio decoded so far still plays, and the end is then reported
// in the usual way.
void AudioEngine::onDecodeFailed(std::uint64_t positionSerial, std::string text) {
  if (positionSerial != positionSerial_) return;
  errorText_ = std::move(text);
  fireStatus();
}

void AudioEngine::onEndOfStream(std::uint64_t positionSerial) {
  if (positionSerial != positionSerial_) return;
  // Set before the listener is called, because a listener that loads the next file from inside the
  // callback relies on ended_ to have it appended instead of flushing the tail.
  ended_ = true;
  if (listener_.endOfStream) listener_.endOfStream();
}

void AudioEngine::onDrained(std::uint64_t positionSerial) {
  // Loading or seeking raises positionSerial_, so the old file's drain cannot stop the new one.
  if (positionSerial != positionSerial_ || !ended_ || playState_ == PlayState::Stopped) return;
  playState_ = PlayState::Stopped;
  outputOn_.store(false, std::memory_order_release);
  firePlayState();
}

// ---------------------------------------------------------------------------------------------
// Decoder thread

void AudioEngine::run() {
  // The mutex is held for looking at the queue and for waiting, and released while files are
  // opened or audio is decoded, so that the window's calls don't block on that work.
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (!commands_.empty()) {
      Command command = std::move(commands_.front());
      commands_.pop_front();
      // A seek or stop followed by another flushing command would only be undone by it (a seek
      // bar being dragged, or the window's rewind-then-load).
      const bool superseded =
          (command.kind == Command::Kind::Seek || command.kind == Command::Kind::Stop) &&
          std::any_of(commands_.begin(), commands_.end(), [](const Command& later) {
            return later.kind == Command::Kind::Seek || later.kind == Command::Kind::Stop ||
                   (later.kind == Command::Kind::Open && !later.append);
          });
      lock.unlock();
      // A skipped command leaves flushedSerial_ behind, so the gate stays closed until the later
      // flushing command, which carries a higher gate serial, has been handled.
      if (!superseded) handle(command);
      lock.lock();
      continue;
    }
    lock.unlock();
    bool progress = false;
    for (int i = 0; i < kPumpStepsPerTurn && pump(); ++i) progress = true;
    checkEnd();
    lock.lock();
    // Looks again under the lock before sleeping: a command that arrived during pump() has already
    // sent its wake-up, and waiting now would leave it lying until the timeout.
    if (progress || quit_ || !commands_.empty()) continue;
    const bool waiting = device_.isOpen() && fileState_ != FileState::None &&
                         fileState_ != FileState::Drained;
    wake_.wait_for(lock, !waiting                            ? kIdleWait
                         : fileState_ == FileState::Decoding ? kRingFullWait
                                                             : kEndNearWait);
  }
  lock.unlock();
  device_.close();  // the callback has stopped for good after this
  closeFile();
  SDL_TLSCleanup();  // SDL keeps per-thread error text; this thread is not one SDL made
}

void AudioEngine::handle(const Command& command) {
  switch (command.kind) {
    case Command::Kind::Open: handleOpen(command); break;
    case Command::Kind::Seek: handleSeek(command, command.seconds); break;
    case Command::Kind::Stop: handleSeek(command, 0.0); break;
    case Command::Kind::Play: handlePlay(command); break;
  }
  // Stored last, and also when opening failed, or the callback would stay silent behind a gate
  // nobody opens. After two quick seeks with gate serials 1 and 2, storing 1 is not enough; sound
  // returns only with 2.
  flushedSerial_.store(command.gateSerial, std::memory_order_release);
}

void AudioEngine::handleOpen(const Command& command) {
  decoderPositionSerial_ = command.positionSerial;
  // The window's wish to append counts only if the decoder too has reached the end of its file.
  // The tail then stays in the ring, as closeFile() does not touch the ring or its discard mark.
  const bool join = command.append &&
                    (fileState_ == FileState::EndReported || fileState_ == FileState::Drained);
  if (!join) flushRing();
  closeFile();
  path_ = command.path;
  if (path_.empty()) return;
  if (!openFile(command.openSerial)) return;
  // Must come before ensureDevice(), which corrects the segment's rate when the device opens with
  // another one than was asked for.
  setSegment(command.positionSerial, 0.0);
  ensureDevice(command.commandSerial);
}

// Serves Stop as well, with 0 seconds. Seeking also works after the last frame was decoded, since
// decodeDone_ and the file state are set back to decoding.
void AudioEngine::handleSeek(const Command& command, double seconds) {
  decoderPositionSerial_ = command.positionSerial;
  flushRing();
  if (!decoder_.isOpen()) return;
  input_.clear();
  const double reached = decoder_.seek(seconds);
  decodeDone_ = false;
  fileState_ = FileState::Decoding;
  setSegment(command.positionSerial, reached);
  // A stop, or a seek while paused or stopped, does not open the device; the next Play command
  // does that.
  if (command.kind == Command::Kind::Seek && outputOn_.load(std::memory_order_acquire))
    ensureDevice(command.commandSerial);
}

void AudioEngine::handlePlay(const Command& command) {
  // A file that could not be opened gets another try: it may be there now.
  if (!decoder_.isOpen() && !path_.empty()) {
    decoderPositionSerial_ = command.positionSerial;
    flushRing();
    // Uses the serial of the original open, which is still current, so the window accepts the
    // result as if the first attempt had worked.
    if (!openFile(command.openSerial)) return;
    setSegment(command.positionSerial, 0.0);
  }
  ensureDevice(command.commandSerial);
}

std::string AudioEngine::cannotPlay(const std::string& reason) const {
  return "Cannot play " + std::filesystem::path(path_).filename().string() + ": " + reason;
}

bool AudioEngine::openFile(std::uint64_t openSerial) {
  std::string reason = decoder_.open(path_);
  // A file only counts as playable once it has given some audio.
  bool ended = false;
  // The samples read here stay in input_ and are the first that pump() passes on. If the decoder
  // ends during this probe but gave some audio, decodeDone_ records it and pump() does not read
  // again.
  while (reason.empty() && input_.empty() && !ended) {
    const Mp3Decoder::Result result = decoder_.read(input_, kDecodeFrames);
    ended = result == Mp3Decoder::Result::Done || result == Mp3Decoder::Result::Failed;
    if (ended && input_.empty()) reason = "not an MP3 file";
  }
  if (!reason.empty()) {
    closeFile();
    post([this, openSerial, text = cannotPlay(reason)]() mutable {
      onOpenFailed(openSerial, std::move(text));
    });
    return false;
  }
  fileState_ = FileState::Decoding;
  decodeDone_ = ended;
  post([this, openSerial, duration = decoder_.durationSeconds()] { onOpened(openSerial, duration); });
  return true;
}

bool AudioEngine::ensureDevice(std::uint64_t commandSerial) {
  if (device_.isOpen()) return true;
  const std::string reason =
      device_.open(options_.deviceRate, options_.deviceBufferFrames, &AudioEngine::fillThunk, this);
  if (!reason.empty()) {
    post([this, commandSerial, text = cannotPlay("no audio output (" + reason + ")")]() mutable {
      onDeviceFailed(commandSerial, std::move(text));
    });
    return false;
  }
  std::lock_guard lock(mutex_);
  // If 44100 was asked for and the device opened at 48000, positions would run too fast without
  // this. startFrame stays right, because pump() pushes nothing before the device is open.
  segment_.rate = device_.rate();
  return true;
}

// Empties the stages between decoder and ring, but leaves input_ to the callers. Frames in the
// ring are only marked: with 50000 written and 30000 read, the mark is 50000 and the callback
// skips the 20000 between.
void AudioEngine::flushRing() {
  output_.clear();
  outputDone_ = 0;
  if (stream_) {
    SDL_FreeAudioStream(stream_);
    stream_ = nullptr;
  }
  streamNeedsRenew_ = false;
  discardBefore_.store(ring_.writtenFrames(), std::memory_order_release);
}

void AudioEngine::closeFile() {
  decoder_.close();
  if (stream_) {
    SDL_FreeAudioStream(stream_);
    stream_ = nullptr;
  }
  streamNeedsRenew_ = false;
  input_.clear();
  output_.clear();
  outputDone_ = 0;
  decodeDone_ = false;
  fileState_ = FileState::None;
}

void AudioEngine::setSegment(std::uint64_t positionSerial, double baseSeconds) {
  std::lock_guard lock(mutex_);
  // The segment starts at the next frame to be pushed, so this has to run before any frame of the
  // new file or position enters the ring.
  segment_ = Segment{positionSerial, ring_.writtenFrames(), baseSeconds,
                     device_.isOpen() ? device_.rate() : options_.deviceRate};
}

// One step of moving audio towards the ring; false when there is nothing to do right now.
bool AudioEngine::pump() {
  if (fileState_ != FileState::Decoding || !device_.isOpen()) return false;
  constexpr int channels = SdlAudioDevice::channels();
  // The stages are tried from the ring backwards, and an earlier one runs only when those after it
  // are empty. That keeps the frames in order and the amount held in between small.
  if (outputDone_ * channels < output_.size()) {
    // Queued means not yet played and not marked for discarding.
    const std::uint64_t start = std::max(ring_.readFrames(), discardBefore_.load(std::memory_order_relaxed));
    const std::size_t queued = static_cast<std::size_t>(ring_.writtenFrames() - std::min(start, ring_.writtenFrames()));
    const std::size_t limit = bufferedFrames(options_);
    // With a limit of 22050, 21000 queued and 8192 frames at hand, 1050 are pushed. At the limit
    // nothing is, and the false result sends the decoder to sleep.
    const std::size_t wanted = std::min(output_.size() / channels - outputDone_, limit > queued ? limit - queued : 0);
    const std::size_t pushed = ring_.push(output_.data() + outputDone_ * channels, wanted);
    outputDone_ += pushed;
    return pushed > 0;
  }
  if (!stream_) {
    decoderRateOfStream_ = decoder_.rate();
    streamChannels_ = decoder_.channels();
    stream_ = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(streamChannels_),
                                 decoderRateOfStream_, AUDIO_F32SYS, static_cast<Uint8>(channels),
                                 device_.rate());
    streamFlushed_ = false;
    streamInputFrames_ = 0;
    streamOutputFrames_ = 0;
    // Without a converter the file counts as finished at what is already in the ring, so its end
    // is still reported.
    if (!stream_) {
      fileState_ = FileState::Finished;
      fileEnd_ = ring_.writtenFrames();
      return true;
    }
  }
  std::size_t frames = static_cast<std::size_t>(std::max(0, SDL_AudioStreamAvailable(stream_))) /
                       (sizeof(float) * channels);
  if (streamFlushed_) {
    // Past the file's own frames there is only the padding put in by endStream().
    const auto expected = static_cast<std::uint64_t>(std::llround(
        static_cast<double>(streamInputFrames_) * device_.rate() / decoderRateOfStream_));
    // For 48000 input frames at 48000 Hz and a 44100 Hz device, 44100 frames are due; once 43000
    // have been taken, at most 1100 more are let through.
    frames = std::min<std::uint64_t>(frames, expected > streamOutputFrames_ ? expected - streamOutputFrames_ : 0);
  }
  if (frames > 0) {
    output_.resize(std::min(frames, kPushFrames) * channels);
    const int got = SDL_AudioStreamGet(stream_, output_.data(),
                                       static_cast<int>(output_.size() * sizeof(float)));
    output_.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(float) : 0);
    outputDone_ = 0;
    streamOutputFrames_ += output_.size() / channels;
    return got > 0;
  }
  if (!input_.empty()) {
    putInput();
    return true;
  }
  // Reached only when the old stream has nothing left to give. The next step then builds a new one
  // from the decoder's current rate and channels.
  if (streamNeedsRenew_) {
    SDL_FreeAudioStream(stream_);
    stream_ = nullptr;
    streamNeedsRenew_ = false;
    return true;
  }
  if (decodeDone_) {
    if (!streamFlushed_) {
      endStream();
      return true;
    }
    // By now output_ has been pushed completely, so writtenFrames() is exactly the end of this
    // file.
    fileState_ = FileState::Finished;
    fileEnd_ = ring_.writtenFrames();
    return true;
  }
  const Mp3Decoder::Result result = decoder_.read(input_, kDecodeFrames);
  switch (result) {
    case Mp3Decoder::Result::Frames:
      return true;
    case Mp3Decoder::Result::NewFormat:
      // The frames before the change still belong to the current stream.
      putInput();
      endStream();
      streamNeedsRenew_ = true;
      return true;
    case Mp3Decoder::Result::Failed:
      post([this, serial = decoderPositionSerial_, text = cannotPlay(decoder_.failure())]() mutable {
        onDecodeFailed(serial, std::move(text));
      });
      // From here a broken file takes the same way out as a complete one: the stream is ended, its
      // rest played and the end reported.
      decodeDone_ = true;
      return true;
    case Mp3Decoder::Result::Done:
      decodeDone_ = true;
      return true;
  }
  return false;
}

void AudioEngine::putInput() {
  if (input_.empty()) return;
  SDL_AudioStreamPut(stream_, input_.data(), static_cast<int>(input_.size() * sizeof(float)));
  // Counts real frames only. endStream() puts its silence in directly, since counting it here
  // would raise the limit in pump() and let the padding be heard.
  streamInputFrames_ += input_.size() / static_cast<std::size_t>(std::max(1, streamChannels_));
  input_.clear();
}

// SDL's resampler holds back the last few hundred input frames and its flush does not always let
// them out, so silence goes in after them and only the frames the file's own input makes are taken
// (see the limit in pump()).
void AudioEngine::endStream() {
  // Padding grows with the ratio when the rate goes down: 576 frames at equal rates, 622 from
  // 48000 to 44100 Hz (558 + 64).
  const int padding =
      static_cast<int>(std::ceil(512.0 * std::max(1.0, static_cast<double>(decoderRateOfStream_) /
                                                           device_.rate()))) + 64;
  const std::vector<float> silence(static_cast<std::size_t>(padding) * streamChannels_, 0.0f);
  SDL_AudioStreamPut(stream_, silence.data(), static_cast<int>(silence.size() * sizeof(float)));
  SDL_AudioStreamFlush(stream_);
  streamFlushed_ = true;
}

void AudioEngine::checkEnd() {
  if (fileState_ != FileState::Finished && fileState_ != FileState::EndReported) return;
  const std::uint64_t played = ring_.readFrames();
  const std::uint64_t left = fileEnd_ > played ? fileEnd_ - played : 0;
  // The default tail is about 6615 frames at 44100 Hz. The output must be on, so a file paused
  // near its end does not make the window advance.
  if (fileState_ == FileState::Finished &&
      left <= static_cast<std::uint64_t>(options_.tailSeconds * device_.rate()) &&
      outputOn_.load(std::memory_order_acquire)) {
    fileState_ = FileState::EndReported;
    post([this, serial = decoderPositionSerial_] { onEndOfStream(serial); });
  }
  // Not an else: a tail already played out passes both stages in one call. The end is posted
  // first, as onDrained() acts only once ended_ is set.
  if (fileState_ == FileState::EndReported && left == 0) {
    fileState_ = FileState::Drained;
    post([this, serial = decoderPositionSerial_] { onDrained(serial); });
  }
}

// ---------------------------------------------------------------------------------------------
// Audio thread

void AudioEngine::fillThunk(void* self, float* samples, int frames) {
  static_cast<AudioEngine*>(self)->fill(samples, frames);
}

// Runs in SDL's callback and takes no mutex; it shares state with the other threads only through
// atomics and the ring, so a busy decoder cannot hold it up.
void AudioEngine::fill(float* samples, int frames) {
  constexpr int channels = SdlAudioDevice::channels();
  std::size_t played = 0;
  if (flushedSerial_.load(std::memory_order_acquire) == gate_.load(std::memory_order_acquire)) {
    // Done even while the output is off, so stale frames are gone before playing resumes.
    ring_.skipTo(discardBefore_.load(std::memory_order_acquire));
    if (outputOn_.load(std::memory_order_acquire)) {
      played = ring_.pop(samples, static_cast<std::size_t>(frames));
      const float volume = volume_.load(std::memory_order_relaxed);
      if (volume != 1.0f)
        for (std::size_t i = 0; i < played * channels; ++i) samples[i] *= volume;
    }
  }
  // Fills whatever was not popped: the whole buffer when paused or gated, or the last 724 frames
  // if the ring had only 300 of 1024.
  std::fill(samples + played * channels, samples + static_cast<std::size_t>(frames) * channels, 0.0f);
}

}  // namespace ravnel
