// A read-only passthrough file system that answers every listing and every lookup after a delay,
// as a share on a slow network does, and that can be told to stop answering altogether, as a
// dead server does. For the tests and the benchmarks.
//
//   ravnel_delay_fs SOURCE MOUNTPOINT [--delay-ms=N] [--read-delay-ms=N] [--no-types] [--direct-io]
//                   [--tell-fd=N] [--follow-links] [--no-interrupts] [-f] [other FUSE options]
//
// --delay-ms      milliseconds before each listing (readdir) and lookup (getattr); default 1
// --read-delay-ms milliseconds before each read of a file (a server far away); default 0
// --no-types      listings give no entry types (DT_UNKNOWN), as some file systems do, so every
//                 entry needs a lookup
// --direct-io     every read of a file reaches the daemon (no page cache), so a hang is felt at
//                 the reader's very next read
// --tell-fd       a pipe to say, one byte each, that it now hangs ('h'), that it answers again
//                 ('a') and that a request began to hang ('w'), so a test waits for events, not times
// --follow-links  symbolic links are resolved by the server and shown as what they point to, so
//                 a link to a folder above it is a folder that reports its ancestor's inode
// --no-interrupts a hanging request is never given up, even for a caller being killed, as sshfs
//                 holds a read its server has taken: the caller stays until the share answers
// SIGUSR1 makes every request hang until SIGUSR2; sent with sigqueue and a value of N > 0, the
// hang ends by itself N milliseconds later, as a drive that spins up does. A hanging request whose
// caller is being killed (SIGKILL, as every thread gets when its process ends) is given up with
// EINTR, as NFS and SMB clients give up a killed caller; any other signal leaves it hanging.
// Without that the kernel would keep a dying process until the share answered.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

struct Options {
  unsigned delayMs = 1;
  unsigned readDelayMs = 0;
  int noInterrupts = 0;
  int noTypes = 0;
  int directIo = 0;
  int tellFd = -1;
  int followLinks = 0;
};

Options options;
std::string source;
std::atomic<bool> hanging{false};
// When a hang that ends by itself is over (CLOCK_MONOTONIC nanoseconds), or 0 for none.
std::atomic<long long> hangEndsAt{0};

// One byte to the test; write() is safe in a signal handler.
void tell(char what) {
  if (options.tellFd < 0) return;
  const int saved = errno;
  [[maybe_unused]] const ssize_t written = ::write(options.tellFd, &what, 1);
  errno = saved;
}

long long monotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a signal handler
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The state changes before it is told, so a test that has read 'h' knows every later request hangs.
void onSignal(int number, siginfo_t* info, void*) {
  const bool hang = number == SIGUSR1;
  const int lastingMs = hang && info && info->si_code == SI_QUEUE ? info->si_value.sival_int : 0;
  hangEndsAt.store(lastingMs > 0 ? monotonicNanoseconds() + lastingMs * 1000000LL : 0);
  hanging.store(hang);
  tell(hang ? 'h' : 'a');
}

// Ends a hang that was to end by itself, and tells it as SIGUSR2 would.
void endHangsInTime() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    long long endsAt = hangEndsAt.load();
    if (endsAt != 0 && monotonicNanoseconds() >= endsAt && hangEndsAt.compare_exchange_strong(endsAt, 0) &&
        hanging.exchange(false))
      tell('a');
  }
}

// True when the calling thread has SIGKILL pending, for itself or its whole process.
bool callerKilled() {
  const fuse_context* context = fuse_get_context();
  if (!context || context->pid <= 0) return false;
  std::FILE* status = std::fopen(("/proc/" + std::to_string(context->pid) + "/status").c_str(), "r");
  if (!status) return true;  // gone already
  bool killed = false;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "SigPnd:", 7) == 0 || std::strncmp(line, "ShdPnd:", 7) == 0)
      killed = killed || (std::strtoull(line + 7, nullptr, 16) & (1ULL << (SIGKILL - 1))) != 0;
  }
  std::fclose(status);
  return killed;
}

// Every request the daemon answers goes through here first. A hung read whose caller is being
// killed (or otherwise interrupted) ends with EINTR, as on a hung NFS or SMB share a killed process
// goes: the kernel interrupts the request, which would otherwise hold the dying process until the
// share answers. Other requests wait on regardless, unless their caller is being killed.
bool wait(bool delayed, bool interruptible = false) {
  if (hanging.load()) tell('w');
  while (hanging.load()) {
    if (!options.noInterrupts && fuse_interrupted() && (interruptible || callerKilled())) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (delayed && options.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
  return true;
}

std::string real(const char* path) { return source + path; }

void* init(fuse_conn_info*, fuse_config* config) {
  std::thread(endHangsInTime).detach();  // here, after FUSE has become the daemon it runs as
  // What a network client caches: a lookup holds for a second.
  config->entry_timeout = 1.0;
  config->attr_timeout = 1.0;
  config->negative_timeout = 1.0;
  config->use_ino = 1;
  // Interrupts reach the request's thread by a signal of their own: SIGUSR1 and SIGUSR2 are ours.
  config->intr = 1;
  config->intr_signal = SIGRTMIN + 1;
  return nullptr;
}

int getattr(const char* path, struct stat* info, fuse_file_info*) {
  if (!wait(true)) return -EINTR;
  const int status = options.followLinks ? ::stat(real(path).c_str(), info) : ::lstat(real(path).c_str(), info);
  return status == 0 ? 0 : -errno;
}

int readlink(const char* path, char* buffer, std::size_t size) {
  if (!wait(false)) return -EINTR;
  const ssize_t length = ::readlink(real(path).c_str(), buffer, size - 1);
  if (length < 0) return -errno;
  buffer[length] = '\0';
  return 0;
}

int readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  if (!wait(true)) return -EINTR;
  DIR* dir = ::opendir(real(path).c_str());
  if (!dir) return -errno;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat type {};
    type.st_ino = entry->d_ino;
    if (!options.noTypes) type.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    struct stat target {};
    if (options.followLinks && entry->d_type == DT_LNK &&
        ::stat((real(path) + "/" + entry->d_name).c_str(), &target) == 0) {
      type.st_ino = target.st_ino;
      if (!options.noTypes) type.st_mode = target.st_mode & S_IFMT;
    }
    if (fill(buffer, entry->d_name, &type, 0, static_cast<fuse_fill_dir_flags>(0))) break;
  }
  ::closedir(dir);
  return 0;
}

// A folder is opened on the server, as a network file system does, so a hung server holds it.
int opendir(const char* path, fuse_file_info*) {
  if (!wait(false)) return -EINTR;
  struct stat info {};
  if (::stat(real(path).c_str(), &info) != 0) return -errno;
  return S_ISDIR(info.st_mode) ? 0 : -ENOTDIR;
}

int open(const char* path, fuse_file_info* file) {
  if (!wait(false)) return -EINTR;
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int fd = ::open(real(path).c_str(), file->flags);
  if (fd < 0) return -errno;
  file->fh = static_cast<uint64_t>(fd);
  file->direct_io = options.directIo ? 1 : 0;
  return 0;
}

int read(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
  if (!wait(false, true)) return -EINTR;
  if (options.readDelayMs) std::this_thread::sleep_for(std::chrono::milliseconds(options.readDelayMs));
  const ssize_t got = ::pread(static_cast<int>(file->fh), buffer, size, offset);
  return got < 0 ? -errno : static_cast<int>(got);
}

int release(const char*, fuse_file_info* file) {
  ::close(static_cast<int>(file->fh));
  return 0;
}

int statfs(const char* path, struct statvfs* info) {
  if (!wait(false)) return -EINTR;
  return ::statvfs(real(path).c_str(), info) == 0 ? 0 : -errno;
}

const fuse_opt kOptions[] = {
    {"--delay-ms=%u", offsetof(Options, delayMs), 0},        {"--no-types", offsetof(Options, noTypes), 1},
    {"--direct-io", offsetof(Options, directIo), 1},         {"--tell-fd=%d", offsetof(Options, tellFd), 0},
    {"--follow-links", offsetof(Options, followLinks), 1},   {"--read-delay-ms=%u", offsetof(Options, readDelayMs), 0},
    {"--no-interrupts", offsetof(Options, noInterrupts), 1}, FUSE_OPT_END,
};

// The first argument that is not an option is the source folder; the rest go to FUSE.
int takeSource(void*, const char* arg, int key, fuse_args*) {
  if (key == FUSE_OPT_KEY_NONOPT && source.empty()) {
    char resolved[PATH_MAX];
    if (!::realpath(arg, resolved)) {
      std::fprintf(stderr, "ravnel_delay_fs: %s: %s\n", arg, std::strerror(errno));
      std::exit(2);
    }
    source = resolved;
    return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  fuse_args args = FUSE_ARGS_INIT(argc, argv);
  if (fuse_opt_parse(&args, &options, kOptions, takeSource) != 0 || source.empty()) {
    std::fprintf(stderr,
                 "usage: %s SOURCE MOUNTPOINT [--delay-ms=N] [--read-delay-ms=N] [--no-types] [--direct-io] "
                 "[--tell-fd=N] [--follow-links] [--no-interrupts] [FUSE options]\n",
                 argv[0]);
    return 2;
  }
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO;
  ::sigaction(SIGUSR1, &action, nullptr);
  ::sigaction(SIGUSR2, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);  // a test that stopped listening must not end the mount
  fuse_operations operations{};
  operations.init = init;
  operations.getattr = getattr;
  operations.readlink = readlink;
  operations.opendir = opendir;
  operations.readdir = readdir;
  operations.open = open;
  operations.read = read;
  operations.release = release;
  operations.statfs = statfs;
  fuse_opt_add_arg(&args, "-oro,default_permissions,fsname=ravnel_delay_fs");
  const int status = fuse_main(args.argc, args.argv, &operations, nullptr);
  fuse_opt_free_args(&args);
  return status;
}
