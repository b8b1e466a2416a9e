#pragma once
// The media component the window drives: open-and-play by file name, a position in seconds, play,
// pause and stop, and three notifications. Implementations deliver every notification on the
// window's thread, never from inside one of these calls.
#include <functional>
#include <string>
#include <string_view>

namespace ravnel {

class MediaPlayer {
 public:
  struct Listener {
    std::function<void()> endOfStream;       // the loaded file has played to its end
    std::function<void()> openStateChange;   // the open state changed (in particular: a new file is open)
    std::function<void()> playStateChange;   // playing started, paused or stopped
  };

  virtual ~MediaPlayer() = default;

  virtual void setListener(Listener listener) = 0;

  // Setting opens the file and starts playing it; reading gives "" until a file has been given.
  virtual void setFileName(const std::string& path) = 0;
  virtual std::string fileName() const = 0;

  // Seconds from the start of the file, counted by the samples actually played.
  virtual double currentPosition() const = 0;
  // 0.0 rewinds; any other value seeks.
  virtual void setCurrentPosition(double seconds) = 0;

  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;

  // What a display of the component shows. Defaults let a simple player leave them out.
  enum class PlayState { Stopped, Paused, Playing };
  virtual PlayState playState() const { return PlayState::Stopped; }
  // "Playing", "Paused", "Stopped", or why the file cannot be played ("Cannot play a.mp3: ...").
  virtual std::string statusText() const { return {}; }
  // Length of the loaded file in seconds; 0 while unknown.
  virtual double duration() const { return 0.0; }
  // 0 (silent) to 1 (as decoded).
  virtual double volume() const { return 1.0; }
  virtual void setVolume(double /*volume*/) {}
  // Called on the window's thread whenever statusText(), playState() or duration() may have changed.
  // By value: implementations keep the listener. NOLINTNEXTLINE(performance-unnecessary-value-param)
  virtual void setStatusListener(std::function<void()> /*listener*/) {}
};

// The word for a play state that the status line and the desktop's media controls both show.
constexpr std::string_view playStateName(MediaPlayer::PlayState state) {
  switch (state) {
    case MediaPlayer::PlayState::Playing: return "Playing";
    case MediaPlayer::PlayState::Paused: return "Paused";
    case MediaPlayer::PlayState::Stopped: break;
  }
  return "Stopped";
}

}  // namespace ravnel
