#pragma once
// The media component the window drives: open-and-play by file name, a position in seconds, play,
// pause and stop, and three notifications. Implementations deliver every notification on the
// window's thread, never from inside one of these calls.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "playback/listener_list.h"

namespace ravnel {

class MediaPlayer {
 public:
  struct Listener {
    // The loaded file is decoded to its end and no more than a short tail of it (up to about
    // 150 ms) is still to play. A file given now starts right behind that tail, with no gap; if
    // none is given, the tail plays out and the play state becomes Stopped.
    std::function<void()> endOfStream;
    // The open state changed: a new FileName has been tried, whether it opened or turned out
    // unplayable (statusText() then says why), or a file that could not be opened opened on Play.
    std::function<void()> openStateChange;
    std::function<void()> playStateChange;  // playing started, paused or stopped
    // The file name given last names a file that cannot be played (statusText() says why), told
    // after its openStateChange; no endOfStream follows for it. Not told when Play tries the same
    // file again, nor for a file that is only slow to come.
    std::function<void()> openFailed;
  };

  virtual ~MediaPlayer() = default;

  virtual void setListener(Listener listener) = 0;

  // Setting opens the file and starts playing it; reading gives "" until a file has been given.
  virtual void setFileName(const std::string& path) = 0;
  virtual std::string fileName() const = 0;

  // Seconds from the start of the file, counted by the samples actually played.
  virtual double currentPosition() const = 0;
  // 0.0 rewinds; any other value seeks. Rewind-then-load: a rewind after endOfStream that is
  // followed, before the window's event loop turns again, by a new FileName must not restart the
  // ended file; the new file joins behind its tail as if the rewind had not been asked (the play
  // routine rewinds before every load, as the window always has).
  virtual void setCurrentPosition(double seconds) = 0;

  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;

  // What a display of the component shows. Defaults let a simple player leave them out.
  enum class PlayState { Stopped, Paused, Playing };
  virtual PlayState playState() const { return PlayState::Stopped; }
  // "Playing", "Paused", "Stopped", or why the file cannot be played ("Cannot play a.mp3: ...").
  virtual std::string statusText() const { return {}; }
  // Playing, but nothing is heard and the time stands: the sound system has stopped taking the
  // sound (a stopped sound server, a suspended sink). It plays on by itself once it takes again.
  virtual bool silentWhilePlaying() const { return false; }
  // Length of the loaded file in seconds; 0 while unknown.
  virtual double duration() const { return 0.0; }
  // 0 (silent) to 1 (as decoded).
  virtual double volume() const { return 1.0; }
  virtual void setVolume(double /*volume*/) {}
  // Calls `listener` on the window's thread whenever statusText(), playState() or duration() may
  // have changed, or the position jumped (a seek), for as long as the subscription is kept.
  // Every subscriber hears, in the order they subscribed.
  // By value: implementations keep the listener. NOLINTNEXTLINE(performance-unnecessary-value-param)
  [[nodiscard]] virtual Subscription subscribeStatus(std::function<void()> /*listener*/) { return {}; }
  // What is playing, in the words the desktop is given for it (the track's title): a player on
  // a sound server names its stream so in the desktop's mixer. Until told, the file's name.
  virtual void setMediaName(const std::string& /*name*/) {}
};

// What a key, the desktop or the settings may set the player to. NaN and the infinities are no
// level or position at all (NaN would even pass std::clamp and silence every sample): such a
// request is passed over.
inline std::optional<double> volumeLevel(double volume) {
  if (!std::isfinite(volume)) return std::nullopt;
  return std::clamp(volume, 0.0, 1.0);
}
// Not before the start, nor past length when the length is known.
inline std::optional<double> seekTarget(double seconds, double length = std::numeric_limits<double>::infinity()) {
  if (!std::isfinite(seconds)) return std::nullopt;
  return std::clamp(seconds, 0.0, std::max(0.0, length));
}

// The word for a play state that the status line and the desktop's media controls both show.
constexpr std::string_view playStateName(MediaPlayer::PlayState state) {
  switch (state) {
    case MediaPlayer::PlayState::Playing:
      return "Playing";
    case MediaPlayer::PlayState::Paused:
      return "Paused";
    case MediaPlayer::PlayState::Stopped:
      break;
  }
  return "Stopped";
}

}  // namespace ravnel
