#include "app/transport_keys.h"

#include "app/form1.h"
#include "platform/qt/media_display.h"

#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace ravnel {

TransportKeys::TransportKeys(Form1& window) : QObject(&window), window_(window) {
  const auto bind = [this](QKeyCombination key, auto action) {
    auto* shortcut = new QShortcut(QKeySequence(key), &window_);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  bind(Qt::AltModifier | Qt::Key_Left, [this] { seekBy(-kSeekSeconds); });
  bind(Qt::AltModifier | Qt::Key_Right, [this] { seekBy(kSeekSeconds); });
  bind(Qt::ControlModifier | Qt::Key_Down, [this] { changeVolume(-kVolumeStep); });
  bind(Qt::ControlModifier | Qt::Key_Up, [this] { changeVolume(kVolumeStep); });
  bind(Qt::ControlModifier | Qt::Key_PageUp, [this] { window_.playPrevious(); });
  bind(Qt::ControlModifier | Qt::Key_PageDown, [this] { window_.playNext(); });
  bind(Qt::AltModifier | Qt::Key_S, [this] { window_.Image6_Click(); });
  bind(Qt::ControlModifier | Qt::Key_Q, [this] { window_.close(); });
  bind(QKeyCombination(Qt::Key_MediaPrevious), [this] { window_.playPrevious(); });
  bind(QKeyCombination(Qt::Key_MediaNext), [this] { window_.playNext(); });
  bind(QKeyCombination(Qt::Key_MediaStop), [this] { window_.Image6_Click(); });
  bind(QKeyCombination(Qt::Key_MediaTogglePlayPause), [this] {
    if (!window_.startPlaylistIfNothingLoaded()) window_.togglePlayPause();
  });
}

void TransportKeys::seekBy(double seconds) {
  MediaPlayer& player = window_.player();
  const double length = player.duration();
  if (player.fileName().empty() || !(length > 0.0)) return;  // nothing to seek in, or no length to keep to
  // Forward past the end ends the file, and the playlist goes on as it would have.
  if (const auto target = seekTarget(player.currentPosition() + seconds, length)) player.setCurrentPosition(*target);
  emit window_.playerChanged();
}

void TransportKeys::changeVolume(double step) {
  MediaPlayer& player = window_.player();
  // In whole steps, so that up and down again come back to the same volume.
  if (const auto level = volumeLevel(std::round((player.volume() + step) * 100.0) / 100.0)) player.setVolume(*level);
  if (auto* display = window_.findChild<MediaDisplay*>(QStringLiteral("M1"))) display->refresh();
  emit window_.playerChanged();
}

}  // namespace ravnel
