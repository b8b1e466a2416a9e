#pragma once
// The media component the window drives: open-and-play by file name, a position in seconds, play,
// pause and stop, and three notifications. Implementations deliver every notification on the
// window's thread, never from inside one of these calls.
#include <functional>
#include <string>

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
};

}  // namespace ravnel
