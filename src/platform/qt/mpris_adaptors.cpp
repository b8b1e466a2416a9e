#include "platform/qt/mpris_adaptors.h"

#include "playback/media_player.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ravnel {
namespace {

constexpr double kMicroseconds = 1e6;
constexpr qlonglong kLatest = std::numeric_limits<qlonglong>::max();

// Seconds as MPRIS microseconds for any double the player may give: NaN and negatives are 0, and
// values past what a qlonglong holds are its largest (converting those is undefined behaviour).
qlonglong toMicroseconds(double seconds) {
  if (!(seconds > 0)) return 0;
  const double value = seconds * kMicroseconds;
  return value >= static_cast<double>(kLatest) ? kLatest : static_cast<qlonglong>(value);
}

// The length of the loaded file in microseconds; 0 when there is none or it is not known, as for a
// file that could not be opened.
qlonglong knownLength(const std::optional<MediaControls::Track>& track) {
  return track ? toMicroseconds(track->lengthSeconds) : 0;
}

QDBusObjectPath trackId(int row) {
  return QDBusObjectPath(QStringLiteral("/io/github/ravnel/Player/track/%1").arg(row));
}

}  // namespace

QVariantMap mprisMetadata(const MediaControls& controls) {
  QVariantMap map;
  const std::optional<MediaControls::Track> track = controls.track();
  if (!track) {
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
    return map;
  }
  map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track->row)));
  map.insert(QStringLiteral("xesam:title"), track->title);
  map.insert(QStringLiteral("xesam:url"),
             track->url.isEmpty() ? QUrl::fromLocalFile(track->path).toString() : track->url);
  if (!track->artists.isEmpty()) map.insert(QStringLiteral("xesam:artist"), track->artists);
  if (!track->album.isEmpty()) map.insert(QStringLiteral("xesam:album"), track->album);
  if (const qlonglong length = knownLength(track); length > 0) map.insert(QStringLiteral("mpris:length"), length);
  return map;
}

bool mprisCanSeek(const MediaControls& controls) { return knownLength(controls.track()) > 0; }

MprisRootAdaptor::MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::desktopEntry() const { return service_->desktopEntry(); }
void MprisRootAdaptor::Raise() { service_->controls().raise(); }
void MprisRootAdaptor::Quit() { service_->controls().quit(); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

void MprisPlayerAdaptor::setLoopStatus(const QString& status) {
  if (status != loopStatus()) service_->announce(QStringLiteral("LoopStatus"), loopStatus());
}

void MprisPlayerAdaptor::setShuffle(bool on) {
  if (on != shuffle()) service_->announce(QStringLiteral("Shuffle"), shuffle());
}

QString MprisPlayerAdaptor::playbackStatus() const { return controls().playbackStatus(); }
QVariantMap MprisPlayerAdaptor::metadata() const { return mprisMetadata(controls()); }
double MprisPlayerAdaptor::volume() const { return controls().volume(); }
void MprisPlayerAdaptor::setVolume(double volume) {
  if (const auto level = volumeLevel(volume)) controls().setVolume(*level);
}
qlonglong MprisPlayerAdaptor::position() const { return toMicroseconds(controls().positionSeconds()); }
bool MprisPlayerAdaptor::canSeek() const { return mprisCanSeek(controls()); }

void MprisPlayerAdaptor::Next() { controls().next(); }
void MprisPlayerAdaptor::Previous() { controls().previous(); }
void MprisPlayerAdaptor::Pause() { controls().pause(); }
void MprisPlayerAdaptor::PlayPause() { controls().playPause(); }
void MprisPlayerAdaptor::Stop() { controls().stop(); }
void MprisPlayerAdaptor::Play() { controls().play(); }
void MprisPlayerAdaptor::OpenUri(const QString& uri) { controls().openUri(uri); }

// Both take any 64-bit value: the sums are worked out in whole microseconds against the known
// length, so nothing overflows and no out-of-range double is converted. A file of unknown length
// (one that could not be opened) is not sought in at all.
void MprisPlayerAdaptor::Seek(qlonglong offsetMicroseconds) {
  const qlonglong length = knownLength(controls().track());
  if (length <= 0) return;
  const qlonglong now = std::min(position(), length);
  if (offsetMicroseconds >= length - now) {
    controls().next();  // seeking to the end or past it goes on to the next track
    return;
  }
  const qlonglong target = std::max<qlonglong>(0, now + offsetMicroseconds);  // before the start: the start
  controls().seekTo(static_cast<double>(target) / kMicroseconds);
  emit Seeked(position());
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& track, qlonglong microseconds) {
  const std::optional<MediaControls::Track> current = controls().track();
  const qlonglong length = knownLength(current);
  if (length <= 0 || track != trackId(current->row) || microseconds < 0 || microseconds > length) return;
  controls().seekTo(static_cast<double>(microseconds) / kMicroseconds);
  emit Seeked(position());
}

}  // namespace ravnel
