// The engine's side of the decoder's reports: each is posted from the decoder thread and handled
// on the window's, where a stale serial drops it.
#include <string>
#include <utility>

#include "platform/audio/audio_engine.h"

namespace ravnel {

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
  // Last, as the listener may give the next file at once; unless one was given meanwhile.
  if (report && openSerial == openSerial_ && listener_.openFailed) listener_.openFailed();
}

// The file cannot be opened, or there is no device to play it on.
void AudioEngine::onCannotStart(std::string text, bool openStateChanged) {
  errorText_ = std::move(text);
  playState_ = PlayState::Stopped;
  setSounding(false);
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
  if (playState_ == PlayState::Paused) {
    endHeld_ = true;
    return;
  }
  ended_ = true;
  if (listener_.endOfStream) listener_.endOfStream();
}

void AudioEngine::onDrained(std::uint64_t positionSerial) {
  if (positionSerial != positionSerial_ || !ended_ || playState_ == PlayState::Stopped) return;
  playState_ = PlayState::Stopped;
  setSounding(false);
  firePlayState();
}

// The output went away (a sound server that died): the time stops where the sound did, and the
// next Play opens the output again and goes on from there; so does the output's return by itself
// when it was playing.
void AudioEngine::onDeviceLost() {
  deviceTrouble_ = DeviceTrouble::Lost;
  if (fileName_.empty()) {
    fireStatus();
    return;
  }
  if (!resumeAfterLoss_) lostAt_ = currentPosition();  // a second loss before a Play: still there
  resumeAfterLoss_ = true;
  if (playState_ != PlayState::Playing) {
    fireStatus();
    return;
  }
  playAfterLoss_ = true;
  playState_ = PlayState::Paused;
  setSounding(false);
  firePlayState();
}

void AudioEngine::onDeviceBack() {
  if (deviceTrouble_ != DeviceTrouble::Lost) return;
  if (playAfterLoss_ && playState_ == PlayState::Paused) {
    play();
    return;
  }
  deviceTrouble_ = DeviceTrouble::None;
  fireStatus();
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

// A state, not an error: the status line says so while it lasts, and nothing else changes.
void AudioEngine::fileWaiting(std::uint64_t openSerial, bool waiting) {
  post([this, openSerial, waiting] {
    if (waiting)
      waitingFor_ = openSerial;
    else if (waitingFor_ != openSerial)
      return;
    else
      waitingFor_ = 0;
    fireStatus();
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

void AudioEngine::deviceBack() {
  post([this] { onDeviceBack(); });
}

void AudioEngine::lengthFound(std::uint64_t openSerial, double seconds) {
  post([this, openSerial, seconds] {
    if (openSerial != openSerial_) return;
    duration_ = seconds;
    fireStatus();
  });
}

}  // namespace ravnel
