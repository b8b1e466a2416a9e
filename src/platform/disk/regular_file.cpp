/*
 * Opens paths without blocking on a FIFO and judges them by fstat on the open descriptor, so the
 * type checked is that of the very file read. Descriptor closes it on every return. existsWithin
 * works differently: it runs stat on a detached thread and waits a limited time for the answer.
 */
#include "platform/disk/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <memory>
#include <thread>

namespace ravnel {
namespace {

class Descriptor {
 public:
  explicit Descriptor(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

RegularFileText readRegularFile(const std::string& path, std::size_t largest) {
  RegularFileText out;
  const Descriptor file(path);
  if (file.fd() < 0) {
    out.missing = errno == ENOENT;
    out.problem = out.missing ? "no such file" : "cannot be read";
    return out;
  }
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) {
    out.problem = "cannot be read";
  } else if (!S_ISREG(info.st_mode)) {
    out.problem = "not a regular file";
  } else if (static_cast<unsigned long long>(info.st_size) > largest) {
    out.problem = "too large";
  } else {
    // A regular file never answers EAGAIN; the size is only a first guess, the file may change.
    out.text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    for (;;) {
      // A full buffer grows up to one byte past largest, which tells a file that grew too big from
      // one that just fits. With largest 10000 and 3000 bytes at fstat, a growing file takes it
      // through 3000, 6000 and 10001.
      if (got == out.text.size()) {
        if (out.text.size() >= largest + 1) break;
        out.text.resize(std::min(largest + 1, std::max<std::size_t>(4096, out.text.size() * 2)));
      }
      const ssize_t n = ::read(file.fd(), out.text.data() + got, out.text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.problem = "cannot be read";
        out.text.clear();
        return out;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.text.resize(got);
    if (got > largest) {
      out.problem = "too large";
      out.text.clear();
    }
  }
  return out;
}

bool isRegularFileOrMissing(const std::string& path) {
  const Descriptor file(path);
  // Any other open error, such as denied permission, gives false.
  if (file.fd() < 0) return errno == ENOENT;
  struct stat info {};
  return ::fstat(file.fd(), &info) == 0 && S_ISREG(info.st_mode);
}

bool existsWithin(const std::string& path, std::chrono::milliseconds limit) {
  // Shared with the thread, which may outlive this call; a promise's future, unlike one from
  // std::async, does not wait when destroyed.
  auto found = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = found->get_future();
  std::thread([path, found] {
    struct stat info {};
    found->set_value(::stat(path.c_str(), &info) == 0);
  }).detach();
  return answer.wait_for(limit) == std::future_status::ready && answer.get();
}

}  // namespace ravnel
