#pragma once
// Mounts the delay file system (tests/delay_fs) over a folder for one test, and always takes it
// down again: the daemon is told to answer again, the mount is detached, the daemon ended.
// Every wait has a deadline, so a broken mount can fail a test but never hang the suite. The daemon
// tells, through a pipe, when it has begun to hang and when a request is held, so a test waits for
// those events rather than for a time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ravnel::testing {

struct DelayFsSettings {
  int delayMs = 1;
  bool noTypes = false;       // listings without entry types: every entry needs a lookup
  bool directIo = false;      // every read of a file reaches the daemon (no page cache): a hang is felt at once
  bool followLinks = false;   // links shown as what they point to: a link up is a folder loop
  int readDelayMs = 0;        // before every read of a file: a server far away
  bool noInterrupts = false;  // a hung request holds even a caller being killed, as sshfs does
};

class DelayFsMount {
 public:
  using Settings = DelayFsSettings;

  // Empty when the machine can mount it; otherwise why not (the test skips with it).
  static std::string unavailable() {
#ifndef RAVNEL_DELAY_FS
    return "the delay file system was not built (libfuse3-dev missing)";
#else
    if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no usable /dev/fuse on this machine";
    if (::access(RAVNEL_DELAY_FS, X_OK) != 0) return "the delay file system binary is missing";
    return {};
#endif
  }

  // Mounts source at mountPoint (an empty folder); error() says what went wrong if it did not.
  DelayFsMount(const std::string& source, const std::string& mountPoint, Settings settings = {})
      : mountPoint_(mountPoint) {
#ifdef RAVNEL_DELAY_FS
    struct stat before {};
    if (::stat(mountPoint.c_str(), &before) != 0) {
      error_ = "no mount point " + mountPoint;
      return;
    }
    int tell[2];
    if (::pipe2(tell, O_CLOEXEC) != 0) {
      error_ = "no pipe for the delay file system";
      return;
    }
    told_ = tell[0];
    std::vector<std::string> args = {
        RAVNEL_DELAY_FS,   source, mountPoint, "-f", "--delay-ms=" + std::to_string(settings.delayMs), "--tell-fd=3",
        "-omax_threads=64"};
    if (settings.noTypes) args.push_back("--no-types");
    if (settings.directIo) args.push_back("--direct-io");
    if (settings.followLinks) args.push_back("--follow-links");
    if (settings.readDelayMs > 0) args.push_back("--read-delay-ms=" + std::to_string(settings.readDelayMs));
    if (settings.noInterrupts) args.push_back("--no-interrupts");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its chatter (libfuse warns of its own defaults, and of a mount already taken down) is noise here.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, tell[1], 3);
    if (posix_spawn(&daemon_, argv[0], &actions, nullptr, argv.data(), environ) != 0) daemon_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(tell[1]);
    if (daemon_ < 0) {
      error_ = "cannot start " + args[0];
      return;
    }
    // Mounted once the folder is on a volume of its own.
    for (int i = 0; i < 500; ++i) {
      if (mounted()) {
        struct stat now {};
        if (::stat(mountPoint.c_str(), &now) == 0 && now.st_dev != before.st_dev) return;
      }
      int status = 0;
      if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
        daemon_ = -1;
        error_ = "the delay file system ended without mounting";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error_ = "the delay file system did not mount within 5 s";
#else
    (void)settings;
    error_ = unavailable();
#endif
  }

  ~DelayFsMount() {
    unmount();
    if (told_ >= 0) ::close(told_);
  }
  DelayFsMount(const DelayFsMount&) = delete;
  DelayFsMount& operator=(const DelayFsMount&) = delete;

  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

  // Makes every later request hang, for good or (with `lasting`) until the daemon answers again by
  // itself that long after; false if it did not say within 10 s that it hangs.
  bool hang(std::chrono::milliseconds lasting = std::chrono::milliseconds(0)) {
    hungBefore_ = seen_['w'];
    answeredBefore_ = seen_['a'];
    const int target = seen_['h'] + 1;
    if (daemon_ > 0) {
      sigval value{};
      value.sival_int = static_cast<int>(lasting.count());
      ::sigqueue(daemon_, SIGUSR1, value);
    }
    return awaitTold('h', target);
  }
  // True once the daemon has answered again since hang() (a hang that ends by itself), false if
  // it did not within `limit`.
  bool awaitAnswering(std::chrono::seconds limit = std::chrono::seconds(10)) {
    return awaitTold('a', answeredBefore_ + 1, limit);
  }
  // Answers again, the held requests included.
  bool answerAgain() {
    const int target = seen_['a'] + 1;
    signal(SIGUSR2);
    return awaitTold('a', target);
  }
  // True once a request has been held since hang(), false if none was within 10 s.
  bool awaitHeldRequest() { return awaitTold('w', hungBefore_ + 1); }

  // True while the kernel's mount table lists the mount point.
  bool mounted() const {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string id, parent, device, root, point;
      fields >> id >> parent >> device >> root >> point;
      if (point == mountPoint_) return true;
    }
    return false;
  }

  void unmount() {
    if (daemon_ < 0) return;
    answerAgain();
    const std::string point = "'" + mountPoint_ + "'";
    for (int i = 0; i < 50 && mounted(); ++i) {
      if (std::system(("fusermount3 -u -z " + point + " 2>/dev/null || umount -l " + point + " 2>/dev/null").c_str()) !=
          0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(daemon_, SIGTERM);
    for (int i = 0; i < 300; ++i) {
      int status = 0;
      if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
        daemon_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(daemon_, SIGKILL);
    int status = 0;
    ::waitpid(daemon_, &status, 0);
    daemon_ = -1;
  }

 private:
  void signal(int number) {
    if (daemon_ > 0) ::kill(daemon_, number);
  }

  // Reads what the daemon told until it has said `what` `count` times in all.
  bool awaitTold(char what, int count, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (seen_[what] < count) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (told_ < 0 || left <= 0) return false;
      pollfd ready{told_, POLLIN, 0};
      const int polled = ::poll(&ready, 1, static_cast<int>(left));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return false;
      char byte = 0;
      if (::read(told_, &byte, 1) != 1) return false;  // the daemon is gone
      ++seen_[byte];
    }
    return true;
  }

  std::string mountPoint_;
  std::string error_;
  pid_t daemon_ = -1;
  int told_ = -1;             // the pipe's end the daemon tells on
  std::map<char, int> seen_;  // what it told so far, by byte
  int hungBefore_ = 0;        // requests held before the last hang()
  int answeredBefore_ = 0;    // answers again before the last hang()
};

}  // namespace ravnel::testing
