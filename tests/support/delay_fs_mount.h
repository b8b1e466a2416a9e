#pragma once
// Mounts the delay file system (tests/delay_fs) over a folder for one test, and always takes it
// down again: the daemon is told to answer again, the mount is detached, the daemon ended.
// Every wait has a deadline, so a broken mount can fail a test but never hang the suite.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ravnel::testing {

struct DelayFsSettings {
  int delayMs = 1;
  bool noTypes = false;   // listings without entry types: every entry needs a lookup
  bool directIo = false;  // every read of a file reaches the daemon (no page cache): a hang is felt at once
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
    std::vector<std::string> args = {
        RAVNEL_DELAY_FS,   source, mountPoint, "-f", "--delay-ms=" + std::to_string(settings.delayMs),
        "-omax_threads=64"};
    if (settings.noTypes) args.push_back("--no-types");
    if (settings.directIo) args.push_back("--direct-io");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its chatter (libfuse warns of its own defaults, and of a mount already taken down) is noise here.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&daemon_, argv[0], &actions, nullptr, argv.data(), environ) != 0) daemon_ = -1;
    posix_spawn_file_actions_destroy(&actions);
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

  ~DelayFsMount() { unmount(); }
  DelayFsMount(const DelayFsMount&) = delete;
  DelayFsMount& operator=(const DelayFsMount&) = delete;

  const std::string& error() const { return error_; }
  bool ok() const { return error_.empty(); }

  void hang() { signal(SIGUSR1); }
  void answerAgain() { signal(SIGUSR2); }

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

  std::string mountPoint_;
  std::string error_;
  pid_t daemon_ = -1;
};

}  // namespace ravnel::testing
