#pragma once
// Watches the kernel's mount table and calls back whenever a volume is mounted or unmounted.
// The kernel marks /proc/self/mountinfo with POLLPRI on every change; a thread of its own waits
// for it, so no other thread ever blocks on the mount table.
#include <functional>
#include <string>
#include <thread>

namespace ravnel {

// The kernel's mount table as this process sees it.
inline constexpr const char* kKernelMountTable = "/proc/self/mountinfo";

class MountTableWatcher {
 public:
  // changed runs on the watcher's thread, once per change (several changes may come as one call).
  explicit MountTableWatcher(std::function<void()> changed, const std::string& table = kKernelMountTable);
  ~MountTableWatcher();  // stops and joins the thread; changed is not called afterwards
  MountTableWatcher(const MountTableWatcher&) = delete;
  MountTableWatcher& operator=(const MountTableWatcher&) = delete;

  bool watching() const { return tableFd_ >= 0; }

 private:
  void run();

  std::function<void()> changed_;
  int tableFd_ = -1;
  int stopFd_ = -1;  // an eventfd: written once by the destructor to end the thread
  std::thread thread_;
};

// The whole text of a /proc file (their sizes are not known in advance); empty if unreadable.
std::string readProcFile(const std::string& path);

}  // namespace ravnel
