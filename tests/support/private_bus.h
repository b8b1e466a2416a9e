#pragma once
// A D-Bus session bus of the test's own, so no test meets the desktop's bus or another run's.
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

namespace ravnel::testing {

class PrivateBus {
 public:
  PrivateBus() = default;
  ~PrivateBus() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Starts the bus's daemon; false when dbus-daemon cannot run here (the test skips).
  bool start() {
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--fork", "--print-address=1", "--print-pid=1"});
    if (!daemon.waitForStarted(5000) || !daemon.waitForFinished(10000) || daemon.exitCode() != 0) return false;
    const QStringList lines = QString::fromLocal8Bit(daemon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.size() == 2) {
      address_ = lines[0].trimmed();
      pid_ = static_cast<pid_t>(lines[1].trimmed().toInt());
    }
    return true;
  }
  // Empty when the daemon started but did not say where it listens.
  const QString& address() const { return address_; }

 private:
  QString address_;
  pid_t pid_ = 0;
};

}  // namespace ravnel::testing
