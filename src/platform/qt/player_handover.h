#pragma once
// One player per session: a second start hands its files to the player already running, in one
// call, or brings that player's window to the front.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QStringList>

namespace ravnel {

class MprisService;

inline const QString kHandoverInterface = QStringLiteral("io.github.ravnel.Player");

// Our own interface beside MPRIS on the player's object: OpenFiles takes a whole batch, where
// MPRIS's OpenUri takes one file.
class HandoverAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.ravnel.Player")
 public:
  explicit HandoverAdaptor(MprisService* service);

 public slots:
  // Answers at once; the files are checked and added afterwards.
  void OpenFiles(const QStringList& uris);

 private:
  MprisService* service_;
};

// True when the running player took the files (file: URLs) within timeoutMs.
bool handFilesToRunningPlayer(const QDBusConnection& bus, const QStringList& uris, int timeoutMs);
// True when the running player answered MPRIS Raise within timeoutMs.
bool raiseRunningPlayer(const QDBusConnection& bus, int timeoutMs);

}  // namespace ravnel
