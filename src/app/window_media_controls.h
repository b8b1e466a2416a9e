#pragma once
// The desktop's media controls, carried out on the main window as its own buttons would.
#include "platform/qt/media_controls.h"

namespace ravnel {

class Form1;

class WindowMediaControls : public MediaControls {
 public:
  explicit WindowMediaControls(Form1& window) : window_(window) {}

  void play() override;
  void pause() override;
  void playPause() override;
  void stop() override;
  void next() override;
  void previous() override;
  void openUri(const QString& uri) override;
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
};

}  // namespace ravnel
