#pragma once
// The player on the session bus while only its splash window shows: a second start then finds it
// and hands its files over (the main window opens with them) or raises the splash, instead of
// starting a second player. The full MPRIS service takes the bus name over once the main window
// is up, without letting it go in between.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace ravnel {

class SplashPresence : public QObject {
  Q_OBJECT
 public:
  explicit SplashPresence(QDBusConnection bus);
  ~SplashPresence() override;  // the object goes; the name goes too unless handedOn()

  // Frees the object path for the full service and keeps the name for it.
  void handOn();
  // The files handed over while the splash showed, in the order they came.
  const QStringList& handedFiles() const { return files_; }

  void raiseSplash();
  void takeFiles(const QStringList& uris);

 private:
  QDBusConnection bus_;
  bool registered_ = false;
  bool handedOn_ = false;
  QStringList files_;
};

class SplashRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
 public:
  explicit SplashRootAdaptor(SplashPresence* presence) : QDBusAbstractAdaptor(presence), presence_(presence) {}
 public slots:
  void Raise() { presence_->raiseSplash(); }

 private:
  SplashPresence* presence_;
};

class SplashHandoverAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.ravnel.Player")
 public:
  explicit SplashHandoverAdaptor(SplashPresence* presence) : QDBusAbstractAdaptor(presence), presence_(presence) {}
 public slots:
  void OpenFiles(const QStringList& uris) { presence_->takeFiles(uris); }

 private:
  SplashPresence* presence_;
};

}  // namespace ravnel
