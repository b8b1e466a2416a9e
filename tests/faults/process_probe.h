#pragma once
// What the process holds right now (resident memory, threads), and a watchdog that turns a hang
// into a failure with a message instead of a stuck test.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace ravnel::testing {

inline long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

inline int threadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Memory growth allowed over a repeated cycle. Under AddressSanitizer freed memory waits in a
// quarantine of up to 256 MB before reuse, so the bound there is that much wider; LeakSanitizer
// checks for leaks at exit instead.
#if defined(__SANITIZE_ADDRESS__)
#define RAVNEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RAVNEL_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define RAVNEL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RAVNEL_THREAD_SANITIZER 1
#endif
#endif
#ifdef RAVNEL_ADDRESS_SANITIZER
inline constexpr long kAllowedGrowthKilobytes = (256 + 64) * 1024;
#elif defined(RAVNEL_THREAD_SANITIZER)
// ThreadSanitizer maps shadow memory for every page the program touches, and keeps it.
inline constexpr long kAllowedGrowthKilobytes = 128 * 1024;
#else
inline constexpr long kAllowedGrowthKilobytes = 8 * 1024;
#endif

// Aborts the process with `what` if it is not disarmed within `limit`: a limit far beyond any
// slow machine, so only a hang trips it.
class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(60))
      : what_(std::move(what)), thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!wake_.wait_for(lock, limit, [this] { return disarmed_; })) {
            std::fprintf(stderr, "hang: %s did not return within %lld s\n", what_.c_str(),
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() { disarm(); }
  void disarm() {
    {
      std::lock_guard lock(mutex_);
      disarmed_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool disarmed_ = false;
  std::thread thread_;
};

}  // namespace ravnel::testing
