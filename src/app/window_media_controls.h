#pragma once
// The desktop's media controls, carried out on the main window as its own buttons would.
#include "platform/qt/media_controls.h"

#include <QObject>

#include <string>
#include <utility>

namespace ravnel {

class Form1;
class TrackTags;

class WindowMediaControls : public MediaControls {
 public:
  // With tags, the track carries the file's title, artists, album and length once they are read.
  explicit WindowMediaControls(Form1& window, TrackTags* tags = nullptr);
  ~WindowMediaControls() override;

  void play() override;
  void pause() override;
  void playPause() override;
  void stop() override;
  void next() override;
  void previous() override;
  void openUri(const QString& uri) override;
  void openUris(const QStringList& uris) override;
  void raise() override;
  void quit() override;

  std::optional<Track> track() const override;
  QString playbackStatus() const override;
  double positionSeconds() const override;
  void seekTo(double seconds) override;
  double volume() const override;
  void setVolume(double volume) override;

 private:
  Form1& window_;
  TrackTags* tags_;
  QMetaObject::Connection tagsRead_;
  QMetaObject::Connection nameFollows_;
  std::pair<std::string, std::string> named_;  // the file and title the player was last given
};

}  // namespace ravnel
