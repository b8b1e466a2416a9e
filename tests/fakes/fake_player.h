#pragma once
// A media player that records what it is asked and lets the test fire its notifications.
#include "playback/media_player.h"

#include <functional>
#include <string>
#include <vector>

namespace ravnel::testing {

class FakePlayer : public MediaPlayer {
 public:
  std::vector<std::string> calls;  // "position 0", "file /a.mp3", "play", "pause", "stop"
  double position = 0.0;
  int positionReads = 0;
  PlayState state = PlayState::Stopped;
  Listener listener;

  void setListener(Listener l) override { listener = std::move(l); }
  void setFileName(const std::string& path) override {
    calls.push_back("file " + path);
    file_ = path;
    status.clear();  // a new file, no older reason
    state = PlayState::Playing;
  }
  std::string fileName() const override { return file_; }
  double currentPosition() const override {
    ++const_cast<FakePlayer*>(this)->positionReads;
    return position;
  }
  void setCurrentPosition(double seconds) override {
    calls.push_back("position " + std::to_string(static_cast<int>(seconds)));
    position = seconds;
  }
  void play() override {
    calls.push_back("play");
    state = PlayState::Playing;
  }
  void pause() override {
    calls.push_back("pause");
    state = PlayState::Paused;
  }
  void stop() override {
    calls.push_back("stop");
    state = PlayState::Stopped;
  }
  PlayState playState() const override { return state; }
  double length = 0.0;
  double duration() const override { return length; }
  std::string status;  // why the file cannot play, or empty
  std::string statusText() const override { return status; }
  bool silent = false;  // the sound system holds the sound while it plays
  bool silentWhilePlaying() const override { return silent && state == PlayState::Playing; }
  double level = 1.0;
  double volume() const override { return level; }
  void setVolume(double v) override { level = v; }
  ListenerList statusListeners;
  Subscription subscribeStatus(std::function<void()> l) override { return statusListeners.add(std::move(l)); }
  void fireStatus() { statusListeners.notify(); }
  std::string mediaName;
  void setMediaName(const std::string& name) override { mediaName = name; }

  void fireEndOfStream() {
    if (listener.endOfStream) listener.endOfStream();
  }
  void fireOpenStateChange() {
    if (listener.openStateChange) listener.openStateChange();
  }
  void fireOpenFailed(const std::string& why) {
    status = why;
    state = PlayState::Stopped;
    if (listener.openStateChange) listener.openStateChange();
    if (listener.playStateChange) listener.playStateChange();
    if (listener.openFailed) listener.openFailed();
  }
  void firePlayStateChange() {
    if (listener.playStateChange) listener.playStateChange();
  }

 private:
  std::string file_;
};

}  // namespace ravnel::testing
