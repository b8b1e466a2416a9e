#pragma once
// A program run in a process of its own, for the tests whose point is how a process ends: spawned,
// not forked (the test has threads, and the sound library refuses to work in a forked copy), with
// its stdout and stdin on pipes, so the test reads what it says line by line and tells it when to
// go on. A child still there at the end is killed and reaped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace ravnel::testing {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // arguments[0] is the program; extraEnvironment ("NAME=value") is added to this process's own,
  // in place of a variable of the same name.
  explicit ChildProcess(std::vector<std::string> arguments, std::vector<std::string> extraEnvironment = {}) {
    if (::pipe2(out_, O_CLOEXEC) != 0 || ::pipe2(in_, O_CLOEXEC) != 0) {
      spawned_ = errno;
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_[1], 1);
    posix_spawn_file_actions_adddup2(&actions, in_[0], 0);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : extraEnvironment) envp.push_back(variable.data());
    const auto overridden = [&](std::string_view variable) {
      for (const std::string& extra : extraEnvironment)
        if (const auto name = extra.find('='); variable.substr(0, name + 1) == extra.substr(0, name + 1)) return true;
      return false;
    };
    for (char** variable = environ; *variable; ++variable)
      if (!overridden(*variable)) envp.push_back(*variable);
    envp.push_back(nullptr);
    spawned_ = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    closeFd(out_[1]);
    closeFd(in_[0]);
    if (spawned_ != 0) pid_ = -1;
  }
  ~ChildProcess() {
    end();
    closeFd(out_[0]);
    closeFd(in_[1]);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Empty once the program runs; else why it could not be started.
  std::string spawnError() const { return spawned_ == 0 ? "" : std::strerror(spawned_); }
  pid_t pid() const { return pid_; }

  // The child's next line, waiting no longer than `limit`; "(nothing)" after that, or once it
  // closed its output.
  std::string line(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      if (const auto end = said_.find('\n'); end != std::string::npos) {
        std::string first = said_.substr(0, end);
        said_.erase(0, end + 1);
        return first;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd ready{out_[0], POLLIN, 0};
      char buffer[256];
      ssize_t n = 0;
      if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0 ||
          (n = ::read(out_[0], buffer, sizeof buffer)) <= 0)
        return "(nothing)";
      said_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // A line on the child's stdin.
  bool tell(std::string_view text) {
    const std::string line = std::string(text) + "\n";
    return ::write(in_[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }

  bool signal(int number) const { return pid_ > 0 && ::kill(pid_, number) == 0; }

  // The wait status once the child has ended, or nothing when it is still there after `limit`.
  std::optional<int> waitForExit(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return exitStatus_;
    const auto deadline = Clock::now() + limit;
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (ended != pid_) return std::nullopt;
    pid_ = -1;
    exitStatus_ = status;
    return status;
  }

  // Kills (SIGKILL) and reaps a child still there.
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  int out_[2] = {-1, -1};
  int in_[2] = {-1, -1};
  int spawned_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;
  std::string said_;
};

}  // namespace ravnel::testing
