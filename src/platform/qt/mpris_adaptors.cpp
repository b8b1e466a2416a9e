#include "platform/qt/mpris_adaptors.h"

#include <QUrl>

#include <algorithm>

namespace ravnel {
namespace {

constexpr double kMicroseconds = 1e6;

QDBusObjectPath trackId(int row) {
  return QDBusObjectPath(QStringLiteral("/io/github/ravnel/Player/track/%1").arg(row));
}

}  // namespace

QVariantMap mprisMetadata(const MediaControls& controls) {
  QVariantMap map;
  const std::optional<MediaControls::Track> track = controls.track();
  if (!track) {
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
    return map;
  }
  map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track->row)));
  map.insert(QStringLiteral("xesam:title"), track->title);
  map.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(track->path).toString());
  if (track->lengthSeconds > 0)
    map.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(track->lengthSeconds * kMicroseconds));
  return map;
}

MprisRootAdaptor::MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::desktopEntry() const { return service_->desktopEntry(); }
void MprisRootAdaptor::Raise() { service_->controls().raise(); }
void MprisRootAdaptor::Quit() { service_->controls().quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayerAdaptor::playbackStatus() const { return controls().playbackStatus(); }
QVariantMap MprisPlayerAdaptor::metadata() const { return mprisMetadata(controls()); }
double MprisPlayerAdaptor::volume() const { return controls().volume(); }
void MprisPlayerAdaptor::setVolume(double volume) { controls().setVolume(std::clamp(volume, 0.0, 1.0)); }
qlonglong MprisPlayerAdaptor::position() const {
  return static_cast<qlonglong>(controls().positionSeconds() * kMicroseconds);
}

void MprisPlayerAdaptor::Next() { controls().next(); }
void MprisPlayerAdaptor::Previous() { controls().previous(); }
void MprisPlayerAdaptor::Pause() { controls().pause(); }
void MprisPlayerAdaptor::PlayPause() { controls().playPause(); }
void MprisPlayerAdaptor::Stop() { controls().stop(); }
void MprisPlayerAdaptor::Play() { controls().play(); }
void MprisPlayerAdaptor::OpenUri(const QString& uri) { controls().openUri(uri); }

void MprisPlayerAdaptor::Seek(qlonglong offsetMicroseconds) {
  if (!controls().track()) return;
  const double target = std::max(0.0, controls().positionSeconds() + static_cast<double>(offsetMicroseconds) / kMicroseconds);
  const double length = controls().track()->lengthSeconds;
  if (length > 0 && target >= length) {
    controls().next();  // seeking past the end goes on to the next track
    return;
  }
  controls().seekTo(target);
  emit Seeked(position());
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& track, qlonglong microseconds) {
  const std::optional<MediaControls::Track> current = controls().track();
  if (!current || track != trackId(current->row) || microseconds < 0) return;
  if (current->lengthSeconds > 0 && static_cast<double>(microseconds) / kMicroseconds > current->lengthSeconds) return;
  controls().seekTo(static_cast<double>(microseconds) / kMicroseconds);
  emit Seeked(position());
}

}  // namespace ravnel
