#include "app/remembered_settings.h"

#include "playback/media_player.h"
#include "platform/disk/regular_file.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace ravnel {
namespace {

const QString kVolume = QStringLiteral("playback/volume");

// QSettings opens the file itself, and would wait for good on a FIFO put in its place.
bool usable(const QString& path) { return isRegularFileOrMissing(QFile::encodeName(path).toStdString()); }

}  // namespace

QString defaultSettingsPath() {
  // The XDG rule: a relative XDG_CONFIG_HOME is invalid and ignored, as an unset one.
  const QByteArray config = qgetenv("XDG_CONFIG_HOME");
  const QString base =
      config.startsWith('/') ? QFile::decodeName(config) : QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/ravnel-player/ravnel-player.conf");
}

double RememberedSettings::volume() const {
  if (!usable(path_)) return 1.0;
  const QSettings settings(path_, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return 1.0;
  bool number = false;
  const double volume = settings.value(kVolume).toString().toDouble(&number);
  if (!number || !std::isfinite(volume) || volume < 0.0 || volume > 1.0) return 1.0;
  return volume;
}

bool RememberedSettings::saveVolume(double volume) const {
  const auto level = volumeLevel(volume);
  if (!level || !usable(path_)) return false;
  QSettings settings(path_, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return false;  // a broken file is left for the user to see
  settings.setValue(kVolume, QString::number(*level, 'g', 4));
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace ravnel
