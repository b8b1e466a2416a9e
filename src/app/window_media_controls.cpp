#include "app/window_media_controls.h"

#include "app/form1.h"
#include "catalogue/folder_name.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace ravnel {

void WindowMediaControls::play() {
  // With nothing loaded, Play starts the playlist as Enter in it would.
  if (window_.player().fileName().empty())
    window_.Command3_Click();
  else
    window_.Image2_Click();
}

void WindowMediaControls::pause() { window_.Image3_Click(); }

void WindowMediaControls::playPause() {
  if (window_.player().fileName().empty())
    play();
  else
    window_.togglePlayPause();
}

void WindowMediaControls::stop() { window_.Image6_Click(); }
void WindowMediaControls::next() { window_.playNext(); }
void WindowMediaControls::previous() { window_.playPrevious(); }

void WindowMediaControls::openUri(const QString& uri) {
  const QUrl url(uri);
  const QString path = url.isLocalFile() ? url.toLocalFile() : (url.scheme().isEmpty() ? uri : QString());
  if (path.isEmpty()) {
    window_.showStatus(QStringLiteral("Cannot open %1: only files on this computer can be played").arg(uri));
    return;
  }
  window_.openFiles({path.toStdString()});
}

void WindowMediaControls::raise() {
  window_.showNormal();
  window_.raise();
  window_.activateWindow();
}

void WindowMediaControls::quit() { window_.close(); }

std::optional<MediaControls::Track> WindowMediaControls::track() const {
  const std::string file = window_.player().fileName();
  if (file.empty()) return std::nullopt;
  Track track;
  track.row = window_.PlayingIndex;
  track.path = QString::fromStdString(file);
  track.title = QString::fromStdString(lastComponent(file));
  track.lengthSeconds = window_.player().duration();
  return track;
}

QString WindowMediaControls::playbackStatus() const {
  const std::string_view name = playStateName(window_.player().playState());
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

double WindowMediaControls::positionSeconds() const { return window_.player().currentPosition(); }
// Neither a position nor a level can be NaN or infinite; such a request is passed over.
void WindowMediaControls::seekTo(double seconds) {
  if (std::isfinite(seconds)) window_.player().setCurrentPosition(std::max(0.0, seconds));
}
double WindowMediaControls::volume() const { return window_.player().volume(); }
void WindowMediaControls::setVolume(double volume) {
  if (!std::isfinite(volume)) return;
  window_.player().setVolume(std::clamp(volume, 0.0, 1.0));
  emit window_.playerChanged();
}

}  // namespace ravnel
