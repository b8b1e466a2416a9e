#include "platform/qt/player_handover.h"

#include "platform/qt/mpris_service.h"

#include <QDBusMessage>
#include <QTimer>

namespace ravnel {
namespace {

bool answered(const QDBusConnection& bus, QDBusMessage call, int timeoutMs) {
  if (!bus.isConnected()) return false;
  call.setAutoStartService(false);  // only a player that is running now
  return bus.call(call, QDBus::Block, timeoutMs).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

HandoverAdaptor::HandoverAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

void HandoverAdaptor::OpenFiles(const QStringList& uris) {
  // After the reply: the caller is not kept waiting while a long batch is taken in.
  QTimer::singleShot(0, service_, [service = service_, uris] { service->controls().openUris(uris); });
}

bool handFilesToRunningPlayer(const QDBusConnection& bus, const QStringList& uris, int timeoutMs) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kMprisService, kMprisPath, kHandoverInterface, QStringLiteral("OpenFiles"));
  call << uris;
  return answered(bus, call, timeoutMs);
}

bool raiseRunningPlayer(const QDBusConnection& bus, int timeoutMs) {
  return answered(bus,
                  QDBusMessage::createMethodCall(kMprisService, kMprisPath, QStringLiteral("org.mpris.MediaPlayer2"),
                                                 QStringLiteral("Raise")),
                  timeoutMs);
}

}  // namespace ravnel
