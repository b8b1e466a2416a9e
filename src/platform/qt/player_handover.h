#pragma once
// One player per session, whatever the timing. Every start first claims the player's own name on
// the session bus, which only one connection can hold; the others hand their files to the holder
// (or ask it to come to the front) and end. The holder answers from a thread of its own, so a
// player still building its window answers at once, and its window takes the files whenever its
// event loop comes to them.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <functional>
#include <vector>

namespace ravnel {

inline const QString kHandoverService = QStringLiteral("io.github.ravnel.Player");
inline const QString kHandoverPath = QStringLiteral("/io/github/ravnel/Player");
inline const QString kHandoverInterface = QStringLiteral("io.github.ravnel.Player");

class HandoverInbox;

// Window thread. Holds the name from the start until release() (or its end).
class PlayerClaim : public QObject {
  Q_OBJECT
 public:
  using Open = std::function<void(const QStringList& uris)>;
  using Raise = std::function<void()>;

  explicit PlayerClaim(QDBusConnection bus);  // tries to claim the name at once
  ~PlayerClaim() override;

  // True while this process holds the name: it is the session's player.
  bool held() const { return held_; }
  // Tries again, as after a holder that went away; true once held.
  bool claim();
  // Gives the name up and stops answering, at once: a start from now on is a player of its own.
  void release();

  // Where batches handed over and requests to come forward go from now on; what came while there
  // was no receiver is passed on at once, in the order it came. Empty functions hold them again.
  void setReceiver(Open open, Raise raise);

 private:
  friend class HandoverInbox;
  void handed(const QStringList& uris);
  void raiseAsked();

  QDBusConnection bus_;
  QThread thread_;                  // the inbox's: answers the bus while the window is busy
  HandoverInbox* inbox_ = nullptr;  // lives on thread_
  bool registered_ = false;
  bool held_ = false;
  Open open_;
  Raise raise_;
  std::vector<QStringList> waiting_;  // batches that came with no receiver
  bool raiseWaiting_ = false;
};

enum class Handover {
  Taken,     // the running player has the files (or was asked to come forward): this start ends
  NoPlayer,  // nobody holds the name (any more): claim it
  NoAnswer,  // the holder did not answer in time, or there is no bus: start on its own
};

// Hands the file: URLs to the player holding the name; with none, asks it to come to the front.
Handover handToRunningPlayer(const QDBusConnection& bus, const QStringList& uris, std::chrono::milliseconds patience);

}  // namespace ravnel
