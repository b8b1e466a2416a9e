#pragma once
// The player on the session bus as an MPRIS2 media player, so media keys and the desktop's media
// controls work.
#include "platform/qt/media_controls.h"

#include <QDBusConnection>
#include <QObject>

namespace ravnel {

inline const QString kMprisService = QStringLiteral("org.mpris.MediaPlayer2.ravnel_player");
inline const QString kMprisPath = QStringLiteral("/org/mpris/MediaPlayer2");

class MprisService : public QObject {
  Q_OBJECT
 public:
  MprisService(MediaControls& controls, QString desktopEntry, QDBusConnection bus, QObject* parent = nullptr);
  ~MprisService() override;

  // Takes the service name; false when the bus is not there or another player holds the name.
  bool registerService();
  // Call when the playback status, the track or the volume may have changed.
  void notifyChanged();
  // Tells the desktop the value of one Player property again (after a change it asked for was refused).
  void announce(const QString& property, const QVariant& value);

  MediaControls& controls() { return controls_; }
  const QString& desktopEntry() const { return desktopEntry_; }

 private:
  void sendChanged(const QVariantMap& changed);

  MediaControls& controls_;
  QString desktopEntry_;
  QDBusConnection bus_;
  bool registered_ = false;
  QVariantMap lastSent_;
};

}  // namespace ravnel
