/*
 * Blocks one thread in poll on two descriptors, the mount table and an eventfd, and turns a wake
 * on the first into a callback. The destructor writes to the eventfd, joins the thread and then
 * closes both. readProcFile stands apart and shares no state with the watcher.
 */
#include "platform/disk/mount_table_watcher.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace ravnel {

MountTableWatcher::MountTableWatcher(std::function<void()> changed, const std::string& table)
    : changed_(std::move(changed)) {
  tableFd_ = ::open(table.c_str(), O_RDONLY | O_CLOEXEC);
  stopFd_ = ::eventfd(0, EFD_CLOEXEC);
  // Without both descriptors no thread starts; tableFd_ returns to -1 so watching() is false, and
  // an open stopFd_ is left to the destructor.
  if (tableFd_ < 0 || stopFd_ < 0) {
    if (tableFd_ >= 0) ::close(tableFd_);
    tableFd_ = -1;
    return;
  }
  thread_ = std::thread([this] { run(); });
}

MountTableWatcher::~MountTableWatcher() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  if (tableFd_ >= 0) ::close(tableFd_);
  if (stopFd_ >= 0) ::close(stopFd_);
}

void MountTableWatcher::run() {
  pollfd fds[2] = {{tableFd_, POLLPRI, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Tested before the table, so a change arriving together with the stop brings no callback.
    if (fds[1].revents) return;
    // Polling the table acknowledges the change, so the next poll waits for the next one.
    if (fds[0].revents & (POLLPRI | POLLERR)) changed_();
    if (fds[0].revents & POLLNVAL) return;
  }
}

std::string readProcFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

}  // namespace ravnel
