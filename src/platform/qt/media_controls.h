#pragma once
// What the desktop's media controls (media keys, the shell's player widget) may ask of the player.
#include <QString>
#include <QStringList>

#include <optional>

namespace ravnel {

class MediaControls {
 public:
  struct Track {
    int row = 0;  // playlist row, for the track's id
    QString path;
    QString url;          // file: URL of path, its bytes escaped
    QString title;        // from the tags, else the file name
    QStringList artists;  // from the tags; empty when they have none
    QString album;
    double lengthSeconds = 0.0;  // 0 while unknown
  };

  virtual ~MediaControls() = default;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void playPause() = 0;
  virtual void stop() = 0;
  virtual void next() = 0;
  virtual void previous() = 0;
  virtual void openUri(const QString& uri) = 0;
  // Several at once, as one batch: the first of them plays.
  virtual void openUris(const QStringList& uris) {
    for (const QString& uri : uris) openUri(uri);
  }
  virtual void raise() = 0;
  virtual void quit() = 0;

  virtual std::optional<Track> track() const = 0;
  virtual QString playbackStatus() const = 0;  // "Playing", "Paused" or "Stopped"
  virtual double positionSeconds() const = 0;
  virtual void seekTo(double seconds) = 0;  // NaN and infinities are passed over
  virtual double volume() const = 0;
  virtual void setVolume(double volume) = 0;  // 0 to 1; NaN and infinities are passed over
};

}  // namespace ravnel
