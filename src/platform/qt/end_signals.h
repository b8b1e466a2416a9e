#pragma once
// The signals a session manager, a terminal or a user ends programs with (SIGTERM, SIGINT, SIGHUP,
// SIGQUIT) end the player as closing its window does, so nothing the user set is lost. The handler
// only writes the signal's number to a pipe; the window's thread reads it through its event loop.
// Once one has come, the next ends the process at once, as before.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace ravnel {

class EndSignals : public QObject {
  Q_OBJECT
 public:
  // ending runs on this object's thread once one of the signals has come.
  explicit EndSignals(std::function<void(int signal)> ending, QObject* parent = nullptr);
  ~EndSignals() override;  // the signals end the process at once again
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  std::function<void(int)> ending_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ravnel
