#include "platform/qt/end_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace ravnel {
namespace {

constexpr std::array kEndSignals = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Written by the handler (any thread, async-signal-safe calls only), read by the window's thread.
int signalPipe[2] = {-1, -1};

void onSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  // Non-blocking: a full pipe already holds a signal, which is all the window needs to know.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

void setDisposition(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  for (const int number : kEndSignals) ::sigaction(number, &action, nullptr);
}

}  // namespace

EndSignals::EndSignals(std::function<void(int)> ending, QObject* parent) : QObject(parent), ending_(std::move(ending)) {
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    unsigned char byte = 0;
    int last = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) last = byte;
    if (last != 0 && ending_) ending_(last);
  });
  // A second signal, while the first is being taken care of, ends the process at once.
  setDisposition(onSignal, SA_RESTART | SA_RESETHAND);
}

EndSignals::~EndSignals() {
  if (notifier_) setDisposition(SIG_DFL, 0);
}

}  // namespace ravnel
