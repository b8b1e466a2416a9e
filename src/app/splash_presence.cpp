#include "app/splash_presence.h"

#include "app/frm_splash.h"
#include "platform/qt/player_handover.h"

#include <QApplication>
#include <QTimer>

namespace ravnel {
namespace {

frmSplash* shownSplash() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* splash = qobject_cast<frmSplash*>(widget); splash && splash->isVisible()) return splash;
  return nullptr;
}

}  // namespace

SplashPresence::SplashPresence(PlayerClaim& claim) : claim_(claim) {
  claim_.setReceiver([this](const QStringList& uris) { takeFiles(uris); }, [this] { raiseSplash(); });
}

SplashPresence::~SplashPresence() { handOn(); }

void SplashPresence::handOn() {
  if (std::exchange(receiving_, false)) claim_.setReceiver({}, {});
}

void SplashPresence::raiseSplash() {
  if (frmSplash* splash = shownSplash()) {
    splash->raise();
    splash->activateWindow();
  }
}

void SplashPresence::takeFiles(const QStringList& uris) {
  files_ << uris;
  // Later, as the main window's receiver does: files go straight to the main window.
  QTimer::singleShot(0, this, [] {
    if (frmSplash* splash = shownSplash()) splash->accept();
  });
}

}  // namespace ravnel
