#pragma once
// A private PulseAudio server for one test: its own runtime folder and socket, a null sink, no
// D-Bus, killed (continued first, if stopped) when the object goes. Tests that need one skip when
// it cannot start, with the reason.
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ravnel::testing {

class PulseServer {
 public:
  // `dir` is the test's own temporary folder; the server lives in dir/pulse.
  explicit PulseServer(const std::filesystem::path& dir) : dir_(dir / "pulse") {
    std::filesystem::create_directories(dir_ / "runtime");
    socket_ = (dir_ / "native").string();
    std::ofstream(dir_ / "server.pa") << "load-module module-null-sink sink_name=ravnel_test\n"
                                      << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket_
                                      << "\n";
    // A client told where the server is never starts one of its own, but say so anyway.
    std::ofstream(dir_ / "client.conf") << "autospawn = no\n";
  }
  ~PulseServer() { kill(); }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // Starts the server and waits until it takes connections; "" or why it could not.
  std::string start() {
    kill();
    std::filesystem::remove(socket_);
    const std::string log = (dir_ / "log").string();
    // Spawned, not forked: the test process has threads (an engine may be playing).
    const std::string home = dir_.string();
    const std::string runtime = (dir_ / "runtime").string();
    const std::string config = (dir_ / "server.pa").string();
    std::vector<std::string> env = {"HOME=" + home,
                                    "XDG_RUNTIME_DIR=" + home,
                                    "XDG_CONFIG_HOME=" + home,
                                    "PULSE_RUNTIME_PATH=" + runtime,
                                    "PULSE_STATE_PATH=" + runtime,
                                    "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    // As root the server also needs --system=no, and says it is not meant to run as root. A test
    // process that dies without its destructors (a sanitizer's halt) would leave the server
    // behind: it ends by itself once no client has come for half a minute.
    std::vector<std::string> args = {"pulseaudio",
                                     "-n",
                                     "-F",
                                     config,
                                     "--daemonize=no",
                                     "--exit-idle-time=30",
                                     "--use-pid-file=no",
                                     "--system=no",
                                     "--disallow-exit",
                                     "--log-target=stderr"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int failed = posix_spawnp(&pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      pid_ = -1;
      return failed == ENOENT ? "pulseaudio is not installed" : std::string("pulseaudio: ") + std::strerror(failed);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return "pulseaudio ended at once: " + logTail();
      }
      if (accepts()) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill();
    return "pulseaudio did not take connections within 10 s: " + logTail();
  }

  void stop() { signal(SIGSTOP); }
  void resume() { signal(SIGCONT); }
  // Kills the server at once, as a crash would (and reaps it).
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }
  // Where the server listens (and clients told by pointClientsHere connect).
  const std::string& socketPath() const { return socket_; }

  // What a client in this process (libpulse, or SDL's pulseaudio driver) needs to reach this
  // server.
  void pointClientsHere() const {
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    ::setenv("PULSE_CLIENTCONFIG", (dir_ / "client.conf").c_str(), 1);
  }
  static void forgetClients() {
    ::unsetenv("PULSE_SERVER");
    ::unsetenv("PULSE_CLIENTCONFIG");
  }

  // Runs a client program of pulseaudio-utils (pactl, parec) against this server, its output to
  // `out` ("" for /dev/null); returns its pid, or -1.
  pid_t spawnClient(std::vector<std::string> args, const std::string& out) const {
    std::vector<std::string> env = {"PULSE_SERVER=unix:" + socket_,
                                    "PULSE_CLIENTCONFIG=" + (dir_ / "client.conf").string(), "HOME=" + dir_.string(),
                                    "XDG_RUNTIME_DIR=" + dir_.string()};
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
  }
  // Runs a client program to its end and returns what it wrote.
  std::string runClient(std::vector<std::string> args) const {
    const std::string out = (dir_ / "client.out").string();
    const pid_t pid = spawnClient(std::move(args), out);
    if (pid <= 0) return {};
    ::waitpid(pid, nullptr, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The null sink's monitor: what the sink played, as parec records it.
  static constexpr const char* kMonitor = "ravnel_test.monitor";

 private:
  void signal(int number) const {
    if (pid_ > 0) ::kill(pid_, number);
  }
  bool accepts() const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
  }
  std::string logTail() const {
    std::ifstream in(dir_ / "log");
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    return all.size() > 400 ? all.substr(all.size() - 400) : all;
  }

  std::filesystem::path dir_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace ravnel::testing
