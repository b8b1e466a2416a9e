#pragma once
// What a second start asks of a player still on its splash window: coming to the front raises
// the splash; files handed over are kept and open the main window, which then takes them.
#include <QObject>
#include <QStringList>

namespace ravnel {

class PlayerClaim;

class SplashPresence : public QObject {
  Q_OBJECT
 public:
  // Receives from the claim until handOn() or its end.
  explicit SplashPresence(PlayerClaim& claim);
  ~SplashPresence() override;

  // The splash has gone: what comes from now on waits in the claim for the main window.
  void handOn();
  // The files handed over while the splash showed, in the order they came.
  const QStringList& handedFiles() const { return files_; }

 private:
  void raiseSplash();
  void takeFiles(const QStringList& uris);

  PlayerClaim& claim_;
  bool receiving_ = true;
  QStringList files_;
};

}  // namespace ravnel
