#include "platform/qt/player_handover.h"

#include "platform/qt/post_to_thread.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace ravnel {

// On the claim's own thread: answers each call as soon as it comes and passes it to the window's
// thread. It waits on nothing, so a holder whose window is still being built, or is busy, still
// answers within the caller's patience.
class HandoverInbox : public QObject {
  Q_OBJECT
 public:
  explicit HandoverInbox(PlayerClaim* claim) : claim_(claim) {}

  void open(const QStringList& uris) {
    postToThreadOf(claim_, [claim = claim_, uris] { claim->handed(uris); });
  }
  void raise() {
    postToThreadOf(claim_, [claim = claim_] { claim->raiseAsked(); });
  }

 private:
  PlayerClaim* claim_;  // outlives this thread's work: its destructor stops the thread first
};

namespace {

class HandoverAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "io.github.ravnel.Player")
 public:
  explicit HandoverAdaptor(HandoverInbox* inbox) : QDBusAbstractAdaptor(inbox), inbox_(inbox) {}

 public slots:
  // A whole batch, where MPRIS's OpenUri takes one file; the first of them plays.
  void OpenFiles(const QStringList& uris) { inbox_->open(uris); }
  void Raise() { inbox_->raise(); }

 private:
  HandoverInbox* inbox_;
};

}  // namespace

PlayerClaim::PlayerClaim(QDBusConnection bus) : bus_(std::move(bus)) {
  if (!bus_.isConnected()) return;
  inbox_ = new HandoverInbox(this);
  new HandoverAdaptor(inbox_);
  inbox_->moveToThread(&thread_);
  thread_.setObjectName(QStringLiteral("hand-over"));
  thread_.start();
  // The object first: a start that finds the name must find someone to answer it.
  registered_ = bus_.registerObject(kHandoverPath, inbox_);
  claim();
}

PlayerClaim::~PlayerClaim() {
  release();
  if (inbox_) inbox_->deleteLater();  // on its own thread, as its adaptor asks; done as the thread ends
  thread_.quit();
  thread_.wait();  // its loop only ever posts, so it ends at once
}

bool PlayerClaim::claim() {
  if (!held_ && registered_) held_ = bus_.registerService(kHandoverService);
  return held_;
}

void PlayerClaim::release() {
  if (registered_) bus_.unregisterObject(kHandoverPath);
  registered_ = false;
  if (held_) bus_.unregisterService(kHandoverService);
  held_ = false;
}

void PlayerClaim::setReceiver(Open open, Raise raise) {
  open_ = std::move(open);
  raise_ = std::move(raise);
  if (open_)
    for (QStringList& uris : std::exchange(waiting_, {})) open_(uris);
  if (raise_ && std::exchange(raiseWaiting_, false)) raise_();
}

void PlayerClaim::handed(const QStringList& uris) {
  if (open_)
    open_(uris);
  else
    waiting_.push_back(uris);
}

void PlayerClaim::raiseAsked() {
  if (raise_)
    raise_();
  else
    raiseWaiting_ = true;
}

Handover handToRunningPlayer(const QDBusConnection& bus, const QStringList& uris, std::chrono::milliseconds patience) {
  if (!bus.isConnected()) return Handover::NoAnswer;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kHandoverService, kHandoverPath, kHandoverInterface,
                                     uris.isEmpty() ? QStringLiteral("Raise") : QStringLiteral("OpenFiles"));
  if (!uris.isEmpty()) call << uris;
  call.setAutoStartService(false);  // only a player that is running now
  const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(patience.count()));
  if (reply.type() == QDBusMessage::ReplyMessage) return Handover::Taken;
  // The holder went away between our claim and the call, or is going (its object is gone first).
  const QString error = reply.errorName();
  if (error == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
      error == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner") ||
      error == QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"))
    return Handover::NoPlayer;
  return Handover::NoAnswer;
}

}  // namespace ravnel

#include "player_handover.moc"
