#include "app/window_media_controls.h"

#include "app/form1.h"
#include "text/file_url.h"
#include "text/outside_text.h"
#include "text/paths.h"
#include "platform/qt/media_display.h"
#include "platform/qt/track_tags.h"

#include <algorithm>
#include <cmath>

namespace ravnel {

WindowMediaControls::WindowMediaControls(Form1& window, TrackTags* tags) : window_(window), tags_(tags) {
  // Tags read for the file playing change what the desktop is told of it.
  if (tags_)
    tagsRead_ = QObject::connect(tags_, &TrackTags::ready, &window_, [this](const QString& path) {
      if (path.toStdString() == window_.player().fileName()) emit window_.playerChanged();
    });
  // The sound server's mixer names the player's stream as the desktop's controls name the track.
  nameFollows_ = QObject::connect(&window_, &Form1::playerChanged, &window_, [this] {
    const std::optional<Track> now = track();
    if (!now) return;
    std::pair<std::string, std::string> named{now->path.toStdString(), now->title.toStdString()};
    if (named == named_) return;
    named_ = std::move(named);
    window_.player().setMediaName(named_.second);
  });
}

// This class is no QObject and the connections hang on the window, so they would outlive it and
// call lambdas with a dangling this.
WindowMediaControls::~WindowMediaControls() {
  QObject::disconnect(tagsRead_);
  QObject::disconnect(nameFollows_);
}

void WindowMediaControls::play() {
  if (!window_.startPlaylistIfNothingLoaded()) window_.Image2_Click();
}

void WindowMediaControls::pause() { window_.Image3_Click(); }

void WindowMediaControls::playPause() {
  if (!window_.startPlaylistIfNothingLoaded()) window_.togglePlayPause();
}

void WindowMediaControls::stop() { window_.Image6_Click(); }
void WindowMediaControls::next() { window_.playNext(); }
void WindowMediaControls::previous() { window_.playPrevious(); }

void WindowMediaControls::openUri(const QString& uri) { openUris({uri}); }

void WindowMediaControls::openUris(const QStringList& uris) { window_.openOutside(uris); }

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
  track.url = QString::fromStdString(fileUrlFromPath(file));
  track.title = QString::fromStdString(lastComponent(file));
  track.lengthSeconds = window_.player().duration();
  // Until tags are found, the title stays the last part of the path, and artists and album stay
  // empty.
  if (const Mp3Tags* tags = tags_ ? tags_->find(file) : nullptr) {
    // The desktop shows them as they come: without controls or overrides, and bounded.
    if (!tags->title.empty()) track.title = QString::fromStdString(shownTag(tags->title));
    for (const std::string& artist : tags->artists) track.artists << QString::fromStdString(shownTag(artist));
    track.album = QString::fromStdString(shownTag(tags->album));
    // The player's own length wins; the one from the tags fills in only when that is zero,
    // negative or NaN.
    if (!(track.lengthSeconds > 0)) track.lengthSeconds = tags->lengthSeconds;
  }
  return track;
}

// While the sound system holds the sound, the desktop is told Paused: the time stands, and a
// "Playing" would have it count on.
QString WindowMediaControls::playbackStatus() const {
  const MediaPlayer& player = window_.player();
  const std::string_view name =
      playStateName(player.silentWhilePlaying() ? MediaPlayer::PlayState::Paused : player.playState());
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

double WindowMediaControls::positionSeconds() const { return window_.player().currentPosition(); }
void WindowMediaControls::seekTo(double seconds) {
  if (const auto target = seekTarget(seconds)) window_.player().setCurrentPosition(*target);
}
double WindowMediaControls::volume() const { return window_.player().volume(); }
void WindowMediaControls::setVolume(double volume) {
  const auto level = volumeLevel(volume);
  if (!level) return;
  window_.player().setVolume(*level);
  // The slider follows at once, also while nothing plays and no status change would refresh it.
  if (auto* display = window_.findChild<MediaDisplay*>(QStringLiteral("M1"))) display->refresh();
  emit window_.playerChanged();
}

}  // namespace ravnel
