#include "platform/audio/audio_engine.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sdl_audio_device.h"

namespace ravnel {

AudioEngine::AudioEngine(Dispatcher dispatcher) : AudioEngine(std::move(dispatcher), Options{}) {}

AudioEngine::AudioEngine(Dispatcher dispatcher, Options options)
    : dispatcher_(std::move(dispatcher)),
      playout_(ringFrames(options), SdlAudioDevice::channels()),
      pipeline_(options, playout_, *this) {}

AudioEngine::~AudioEngine() {
  playout_.setOutputOn(false);
  pipeline_.quit();
  alive_.reset();
}

// ---------------------------------------------------------------------------------------------
// Window thread

void AudioEngine::setListener(Listener listener) { listener_ = std::move(listener); }

Subscription AudioEngine::subscribeStatus(std::function<void()> listener) {
  return statusListeners_.add(std::move(listener));
}

std::string AudioEngine::fileName() const { return fileName_; }

MediaPlayer::PlayState AudioEngine::playState() const { return playState_; }

// Never shorter than the position: a header that said too little is outplayed until the true
// length is known.
double AudioEngine::duration() const { return fileName_.empty() ? duration_ : std::max(duration_, currentPosition()); }

double AudioEngine::volume() const { return playout_.volume(); }

void AudioEngine::setVolume(double volume) {
  if (const auto level = volumeLevel(volume)) playout_.setVolume(static_cast<float>(*level));
}

std::string AudioEngine::statusText() const {
  if (!errorText_.empty()) return errorText_;
  switch (deviceTrouble_) {
    case DeviceTrouble::Stalled:
      return "No sound: the audio output has stopped responding";
    case DeviceTrouble::Lost:
      return "No sound: the audio output was lost (Play tries again)";
    case DeviceTrouble::None:
      break;
  }
  return std::string(playStateName(playState_));
}

double AudioEngine::currentPosition() const {
  if (fileName_.empty()) return 0.0;
  const DecodePipeline::Segment segment = pipeline_.segment();
  const std::uint64_t played = playout_.ring().readFrames();
  if (segment.positionSerial != positionSerial_ || played < segment.startFrame || segment.rate <= 0)
    return hintSeconds_;
  return segment.baseSeconds + static_cast<double>(played - segment.startFrame) / segment.rate;
}

AudioEngine::Command AudioEngine::stamped(Command::Kind kind, bool flushes) {
  if (flushes) {
    ++gateSerial_;
    playout_.closeGate(gateSerial_);
  }
  Command command{kind, {}, 0.0, false, ++commandSerial_, openSerial_, positionSerial_, gateSerial_};
  return command;
}

void AudioEngine::send(Command command) { pipeline_.send(std::move(command)); }

void AudioEngine::setFileName(const std::string& path) {
  const bool append = ended_ && !path.empty();
  const PlayState before = playState_;
  pendingRewind_ = false;
  ended_ = false;
  openStateReported_ = false;
  resumeAfterLoss_ = false;
  if (deviceTrouble_ == DeviceTrouble::Lost) deviceTrouble_ = DeviceTrouble::None;  // it opens anew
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
    playout_.setOutputOn(false);
    if (before != playState_) post([this] { firePlayState(); });
  } else {
    playState_ = PlayState::Playing;
    playout_.setOutputOn(true);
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
        if (pendingRewind_) seekNow(0.0);
      });
    }
    return;
  }
  seekNow(seconds);
}

void AudioEngine::seekNow(double seconds) {
  pendingRewind_ = false;
  resumeAfterLoss_ = false;  // a seek starts the decoding afresh, all a new device needs
  ended_ = false;
  hintSeconds_ = seekTarget(seconds).value_or(0.0);
  ++positionSerial_;
  Command command = stamped(Command::Kind::Seek, true);
  command.seconds = hintSeconds_;
  send(std::move(command));
}

void AudioEngine::play() {
  if (fileName_.empty()) return;
  if (playState_ == PlayState::Playing && errorText_.empty()) return;
  // After the file has played out, playing again starts it from the beginning.
  if (ended_ && playState_ == PlayState::Stopped) seekNow(0.0);
  // The device that was lost may have played at another rate than the next one will: what it
  // left in the ring is decoded again.
  if (resumeAfterLoss_) seekNow(lostAt_);
  if (deviceTrouble_ == DeviceTrouble::Lost) deviceTrouble_ = DeviceTrouble::None;
  errorText_.clear();
  playState_ = PlayState::Playing;
  playout_.setOutputOn(true);
  send(stamped(Command::Kind::Play, false));
  post([this] { firePlayState(); });
}

void AudioEngine::pause() {
  if (playState_ != PlayState::Playing) return;
  playState_ = PlayState::Paused;
  playout_.setOutputOn(false);
  post([this] { firePlayState(); });
}

void AudioEngine::stop() {
  if (fileName_.empty()) return;
  const bool changed = playState_ != PlayState::Stopped || !errorText_.empty();
  playState_ = PlayState::Stopped;
  playout_.setOutputOn(false);
  errorText_.clear();
  pendingRewind_ = false;
  resumeAfterLoss_ = false;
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

void AudioEngine::fireStatus() { statusListeners_.notify(); }

void AudioEngine::onOpened(std::uint64_t openSerial, double duration) {
  if (openSerial != openSerial_) return;
  duration_ = duration;
  openStateReported_ = true;
  if (listener_.openStateChange) listener_.openStateChange();
  firePlayState();
}

// A new file name is a new open state even when the file cannot be played; a Play that tries the
// same file again is not.
void AudioEngine::onOpenFailed(std::uint64_t openSerial, std::string text) {
  if (openSerial != openSerial_) return;
  const bool report = !openStateReported_;
  openStateReported_ = true;
  onCannotStart(std::move(text), report);
}

// The file cannot be opened, or there is no device to play it on.
void AudioEngine::onCannotStart(std::string text, bool openStateChanged) {
  errorText_ = std::move(text);
  playState_ = PlayState::Stopped;
  playout_.setOutputOn(false);
  if (openStateChanged && listener_.openStateChange) listener_.openStateChange();
  firePlayState();
}

void AudioEngine::onDecodeFailed(std::uint64_t positionSerial, std::string text) {
  if (positionSerial != positionSerial_) return;
  errorText_ = std::move(text);
  fireStatus();
}

void AudioEngine::onEndOfStream(std::uint64_t positionSerial) {
  if (positionSerial != positionSerial_) return;
  ended_ = true;
  if (listener_.endOfStream) listener_.endOfStream();
}

void AudioEngine::onDrained(std::uint64_t positionSerial) {
  if (positionSerial != positionSerial_ || !ended_ || playState_ == PlayState::Stopped) return;
  playState_ = PlayState::Stopped;
  playout_.setOutputOn(false);
  firePlayState();
}

// The device went away (a sound server that died): the time stops where the sound did, and the
// next Play opens a device again and goes on from there.
void AudioEngine::onDeviceLost() {
  deviceTrouble_ = DeviceTrouble::Lost;
  if (fileName_.empty()) {
    fireStatus();
    return;
  }
  resumeAfterLoss_ = true;
  lostAt_ = currentPosition();
  if (playState_ != PlayState::Playing) {
    fireStatus();
    return;
  }
  playState_ = PlayState::Paused;
  playout_.setOutputOn(false);
  firePlayState();
}

// ---------------------------------------------------------------------------------------------
// Decoder thread

void AudioEngine::opened(std::uint64_t openSerial, double duration) {
  post([this, openSerial, duration] { onOpened(openSerial, duration); });
}

void AudioEngine::openFailed(std::uint64_t openSerial, std::string text) {
  post([this, openSerial, text = std::move(text)]() mutable { onOpenFailed(openSerial, std::move(text)); });
}

void AudioEngine::deviceFailed(std::uint64_t commandSerial, std::string text) {
  post([this, commandSerial, text = std::move(text)]() mutable {
    if (commandSerial == commandSerial_) onCannotStart(std::move(text), false);
  });
}

void AudioEngine::decodeFailed(std::uint64_t positionSerial, std::string text) {
  post([this, positionSerial, text = std::move(text)]() mutable { onDecodeFailed(positionSerial, std::move(text)); });
}

// Like a file that cannot be opened: the player stops on it and says why; Play tries it again.
void AudioEngine::fileStalled(std::uint64_t positionSerial, std::string text) {
  post([this, positionSerial, text = std::move(text)]() mutable {
    if (positionSerial == positionSerial_) onCannotStart(std::move(text), false);
  });
}

void AudioEngine::endOfStream(std::uint64_t positionSerial) {
  post([this, positionSerial] { onEndOfStream(positionSerial); });
}

void AudioEngine::drained(std::uint64_t positionSerial) {
  post([this, positionSerial] { onDrained(positionSerial); });
}

void AudioEngine::deviceStalled() {
  post([this] {
    deviceTrouble_ = DeviceTrouble::Stalled;
    fireStatus();
  });
}

void AudioEngine::deviceResumed() {
  post([this] {
    if (deviceTrouble_ != DeviceTrouble::Stalled) return;
    deviceTrouble_ = DeviceTrouble::None;
    fireStatus();
  });
}

void AudioEngine::deviceLost() {
  post([this] { onDeviceLost(); });
}

void AudioEngine::lengthFound(std::uint64_t openSerial, double seconds) {
  post([this, openSerial, seconds] {
    if (openSerial != openSerial_) return;
    duration_ = seconds;
    fireStatus();
  });
}

}  // namespace ravnel
