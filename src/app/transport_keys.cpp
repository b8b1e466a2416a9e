/*
 * Binds keyboard shortcuts to the main window's transport. The constructor makes one QShortcut per
 * named table key, which ends in act(), and one for each of four media keys, which call the window
 * directly. Seeking and volume changes work on the window's player and then emit playerChanged, so
 * its listeners hear of them.
 */
#include "app/transport_keys.h"

#include "app/form1.h"
#include "platform/qt/media_display.h"

#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace ravnel {

TransportKeys::TransportKeys(Form1& window) : QObject(&window), window_(window) {
  // The window owns each shortcut; passing this as the context ends the connection when this
  // object goes.
  const auto bind = [this](QKeyCombination key, auto action) {
    auto* shortcut = new QShortcut(QKeySequence(key), &window_);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, action);
  };
  // The braces copy both keys into a temporary list, so the lambda takes the action by value. A
  // second key left as {} has an empty name and is skipped.
  for (const TransportKeyLine& line : kTransportKeys)
    for (const TransportKey& key : {line.first, line.second})
      if (!key.name.empty()) bind(key.modifier | key.key, [this, action = key.action] { act(action); });
  bind(QKeyCombination(Qt::Key_MediaPrevious), [this] { window_.playPrevious(); });
  bind(QKeyCombination(Qt::Key_MediaNext), [this] { window_.playNext(); });
  bind(QKeyCombination(Qt::Key_MediaStop), [this] { window_.Image6_Click(); });
  bind(QKeyCombination(Qt::Key_MediaTogglePlayPause), [this] {
    if (!window_.startPlaylistIfNothingLoaded()) window_.togglePlayPause();
  });
}

void TransportKeys::act(TransportAction action) {
  switch (action) {
    case TransportAction::SeekBack:
      return seekBy(-kSeekSeconds);
    case TransportAction::SeekForward:
      return seekBy(kSeekSeconds);
    case TransportAction::VolumeDown:
      return changeVolume(-kVolumeStep);
    case TransportAction::VolumeUp:
      return changeVolume(kVolumeStep);
    case TransportAction::PreviousRow:
      return window_.playPrevious();
    case TransportAction::NextRow:
      return window_.playNext();
    case TransportAction::Stop:
      return window_.Image6_Click();
    case TransportAction::Quit:
      window_.close();
      return;
  }
}

void TransportKeys::seekBy(double seconds) {
  MediaPlayer& player = window_.player();
  const double length = player.duration();
  // Written as a negation so that a NaN length is turned away too.
  if (player.fileName().empty() || !(length > 0.0)) return;  // nothing to seek in, or no length to keep to
  // Forward past the end ends the file, and the playlist goes on as it would have.
  if (const auto target = seekTarget(player.currentPosition() + seconds, length)) player.setCurrentPosition(*target);
  emit window_.playerChanged();
}

// 0.1 + 0.05 comes out slightly above 0.15 in binary; rounding to hundredths makes it 0.15 again.
void TransportKeys::changeVolume(double step) {
  MediaPlayer& player = window_.player();
  // In whole steps, so that up and down again come back to the same volume.
  if (const auto level = volumeLevel(std::round((player.volume() + step) * 100.0) / 100.0)) player.setVolume(*level);
  if (auto* display = window_.findChild<MediaDisplay*>(QStringLiteral("M1"))) display->refresh();
  emit window_.playerChanged();
}

}  // namespace ravnel
