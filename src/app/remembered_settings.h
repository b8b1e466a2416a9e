#pragma once
// What the player remembers between runs: only the volume, which the window's load state does not
// cover. Kept with QSettings in the XDG config folder; a missing, broken or unwritable file means
// the defaults, never a failure.
#include <QString>

namespace ravnel {

// $XDG_CONFIG_HOME/ravnel-player/ravnel-player.conf (~/.config/... when unset or relative).
QString defaultSettingsPath();

class RememberedSettings {
 public:
  explicit RememberedSettings(QString path) : path_(std::move(path)) {}

  // 0 to 1; 1 when nothing usable is stored.
  double volume() const;
  // False when the file could not be written; the player goes on all the same.
  bool saveVolume(double volume) const;

 private:
  QString path_;
};

}  // namespace ravnel
