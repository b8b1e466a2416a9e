#include "platform/audio/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/output/output_choice.h"
#include "text/paths.h"

namespace ravnel {

AudioEngine::AudioEngine(Dispatcher dispatcher) : AudioEngine(std::move(dispatcher), Options{}) {}

AudioEngine::AudioEngine(Dispatcher dispatcher, Options options)
    : AudioEngine(std::move(dispatcher), options, makeOutput(options)) {}

AudioEngine::AudioEngine(Dispatcher dispatcher, Options options, std::unique_ptr<AudioOutput> output)
    : dispatcher_(std::move(dispatcher)),
      playout_(ringFrames(options)),
      output_(std::move(output)),
      pipeline_(options, playout_, *output_, *this) {}

AudioEngine::~AudioEngine() {
  setSounding(false);
  pipeline_.quit();
  lifetime_.reset();
}

// ---------------------------------------------------------------------------------------------
// Window thread

void AudioEngine::setListener(Listener listener) { listener_ = std::move(listener); }

Subscription AudioEngine::subscribeStatus(std::function<void()> listener) {
  return statusListeners_.add(std::move(listener));
}

std::string AudioEngine::fileName() const { return fileName_; }

void AudioEngine::setMediaName(const std::string& name) { output_->setMediaName(name); }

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
  // Paused or stopped, the wait is not what the user hears.
  if (waitingFor_ != 0 && waitingFor_ == openSerial_ && playState_ == PlayState::Playing)
    return "Waiting for " + lastComponent(fileName_) + ": its drive is not answering";
  switch (deviceTrouble_) {
    case DeviceTrouble::Stalled:
      return kSoundStalled;
    case DeviceTrouble::Lost:
      // What happens next: an output that watches for its device's return plays on by itself
      // when it was playing; else the user's Play is what tries again.
      if (!output_->watchesForReturn()) return kSoundLostForGood;
      return playAfterLoss_ ? kSoundLostPlaysOn : kSoundLostPlayOnceBack;
    case DeviceTrouble::None:
      break;
  }
  return std::string(playStateName(playState_));
}

bool AudioEngine::silentWhilePlaying() const {
  return playState_ == PlayState::Playing && errorText_.empty() && deviceTrouble_ == DeviceTrouble::Stalled;
}

double AudioEngine::currentPosition() const {
  if (fileName_.empty()) return 0.0;
  const DecodePipeline::Segment segment = pipeline_.segment();
  const std::uint64_t played = output_->heardFrame();
  if (segment.positionSerial != positionSerial_ || played < segment.startFrame || segment.rate <= 0)
    return hintSeconds_;
  return segment.baseSeconds + static_cast<double>(played - segment.startFrame) / segment.rate;
}

AudioEngine::Command AudioEngine::stamped(Command::Kind kind, bool flushes) {
  if (flushes) {
    ++gateSerial_;
    playout_.closeGate(gateSerial_);
    output_->flush();  // what the output holds is as stale as the ring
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
  endHeld_ = false;
  openStateReported_ = false;
  resumeAfterLoss_ = false;
  playAfterLoss_ = false;
  if (deviceTrouble_ == DeviceTrouble::Lost) deviceTrouble_ = DeviceTrouble::None;  // it opens anew
  // The file's name until the window tells its title; the same file again keeps what was told.
  if (!path.empty() && path != fileName_) output_->setMediaName(std::filesystem::path(path).stem().string());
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
    setSounding(false);
    if (before != playState_) post([this] { firePlayState(); });
  } else {
    playState_ = PlayState::Playing;
    setSounding(true);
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
  endHeld_ = false;
  resumeAfterLoss_ = false;  // a seek starts the decoding afresh, all an output opened anew needs
  ended_ = false;
  hintSeconds_ = seekTarget(seconds).value_or(0.0);
  ++positionSerial_;
  Command command = stamped(Command::Kind::Seek, true);
  command.seconds = hintSeconds_;
  send(std::move(command));
  post([this] { fireStatus(); });  // what shows the position looks again at once
}

void AudioEngine::play() {
  if (fileName_.empty()) return;
  if (playState_ == PlayState::Playing && errorText_.empty()) return;
  // After the file has played out, playing again starts it from the beginning.
  if (ended_ && playState_ == PlayState::Stopped) seekNow(0.0);
  // The output that was lost may have played at another rate than the next one will: what it
  // left in the ring is decoded again.
  if (resumeAfterLoss_) seekNow(lostAt_);
  playAfterLoss_ = false;
  if (deviceTrouble_ == DeviceTrouble::Lost) deviceTrouble_ = DeviceTrouble::None;
  errorText_.clear();
  playState_ = PlayState::Playing;
  setSounding(true);
  send(stamped(Command::Kind::Play, false));
  post([this] { firePlayState(); });
  if (endHeld_) {
    endHeld_ = false;
    post([this, serial = positionSerial_] { onEndOfStream(serial); });
  }
}

void AudioEngine::pause() {
  if (playAfterLoss_) post([this] { fireStatus(); });  // the status line says what comes next
  playAfterLoss_ = false;                              // paused by hand: a returning output stays quiet
  if (playState_ != PlayState::Playing) return;
  playState_ = PlayState::Paused;
  setSounding(false);
  post([this] { firePlayState(); });
}

void AudioEngine::stop() {
  if (fileName_.empty()) return;
  const bool changed = playState_ != PlayState::Stopped || !errorText_.empty();
  playState_ = PlayState::Stopped;
  setSounding(false);
  errorText_.clear();
  pendingRewind_ = false;
  endHeld_ = false;
  resumeAfterLoss_ = false;
  playAfterLoss_ = false;
  ended_ = false;
  hintSeconds_ = 0.0;
  ++positionSerial_;
  send(stamped(Command::Kind::Stop, true));
  if (changed) post([this] { firePlayState(); });
}

// The Playout's switch silences at once what the output takes; the output's own switch corks what
// it holds (a sound server's buffer).
void AudioEngine::setSounding(bool on) {
  playout_.setOutputOn(on);
  if (on)
    output_->start();
  else
    output_->pause();
}

void AudioEngine::post(std::function<void()> closure) {
  dispatcher_([lifetime = lifetimeWeak_, closure = std::move(closure)] {
    if (lifetime.lock()) closure();
  });
}

void AudioEngine::firePlayState() {
  if (listener_.playStateChange) listener_.playStateChange();
  fireStatus();
}

void AudioEngine::fireStatus() { statusListeners_.notify(); }

}  // namespace ravnel
