#include "app/splash_presence.h"

#include "app/frm_splash.h"
#include "platform/qt/mpris_service.h"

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

SplashPresence::SplashPresence(QDBusConnection bus) : bus_(std::move(bus)) {
  new SplashRootAdaptor(this);
  new SplashHandoverAdaptor(this);
  if (!bus_.isConnected() || !bus_.registerObject(kMprisPath, this)) return;
  registered_ = bus_.registerService(kMprisService);
  if (!registered_) bus_.unregisterObject(kMprisPath);
}

SplashPresence::~SplashPresence() {
  if (!registered_) return;
  if (!handedOn_) {
    bus_.unregisterObject(kMprisPath);
    bus_.unregisterService(kMprisService);
  }
}

void SplashPresence::handOn() {
  if (!registered_ || handedOn_) return;
  bus_.unregisterObject(kMprisPath);
  handedOn_ = true;
}

void SplashPresence::raiseSplash() {
  if (frmSplash* splash = shownSplash()) {
    splash->raise();
    splash->activateWindow();
  }
}

void SplashPresence::takeFiles(const QStringList& uris) {
  files_ << uris;
  // After the reply, as the full service does: files go straight to the main window.
  QTimer::singleShot(0, this, [] {
    if (frmSplash* splash = shownSplash()) splash->accept();
  });
}

}  // namespace ravnel
