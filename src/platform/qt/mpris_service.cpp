#include "platform/qt/mpris_service.h"

#include "platform/qt/mpris_adaptors.h"

#include <QDBusMessage>

namespace ravnel {

MprisService::MprisService(MediaControls& controls, QString desktopEntry, QDBusConnection bus, QObject* parent)
    : QObject(parent), controls_(controls), desktopEntry_(std::move(desktopEntry)), bus_(std::move(bus)) {
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
}

MprisService::~MprisService() {
  if (!registered_) return;
  bus_.unregisterObject(kMprisPath);
  bus_.unregisterService(kMprisService);
}

bool MprisService::registerService() {
  if (registered_) return true;
  if (!bus_.isConnected()) return false;
  if (!bus_.registerObject(kMprisPath, this)) return false;
  if (!bus_.registerService(kMprisService)) {
    bus_.unregisterObject(kMprisPath);
    return false;
  }
  registered_ = true;
  lastSent_ = {{QStringLiteral("PlaybackStatus"), controls_.playbackStatus()},
               {QStringLiteral("Metadata"), mprisMetadata(controls_)},
               {QStringLiteral("Volume"), controls_.volume()}};
  return true;
}

void MprisService::notifyChanged() {
  if (!registered_) return;
  const QVariantMap now = {{QStringLiteral("PlaybackStatus"), controls_.playbackStatus()},
                           {QStringLiteral("Metadata"), mprisMetadata(controls_)},
                           {QStringLiteral("Volume"), controls_.volume()},
                           {QStringLiteral("CanSeek"), mprisCanSeek(controls_)}};
  QVariantMap changed;
  for (auto it = now.begin(); it != now.end(); ++it)
    if (lastSent_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  if (changed.isEmpty()) return;
  lastSent_ = now;
  sendChanged(changed);
}

void MprisService::announce(const QString& property, const QVariant& value) {
  if (registered_) sendChanged({{property, value}});
}

void MprisService::sendChanged(const QVariantMap& changed) {
  QDBusMessage signal = QDBusMessage::createSignal(kMprisPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
  bus_.send(signal);
}

}  // namespace ravnel
