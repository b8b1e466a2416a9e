#pragma once
// A FIFO where a file is expected, and a bounded wait for a call that may block on it: a call
// that never returns fails the test, and the FIFO is then opened from the other end so the
// stuck reader ends and the suite goes on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace ravnel::testing {

class Fifo {
 public:
  explicit Fifo(std::string path) : path_(std::move(path)) { made_ = ::mkfifo(path_.c_str(), 0644) == 0; }
  ~Fifo() { release(); }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  bool made() const { return made_; }
  const std::string& path() const { return path_; }

  // A reader blocked in open() gets its writer, then the end of the stream.
  void release() const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }

 private:
  std::string path_;
  bool made_ = false;
};

// True when call returned within limit; otherwise the FIFO is released until it does.
inline bool returnsWithin(const Fifo& fifo, const std::function<void()>& call,
                          std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  std::packaged_task<void()> task(call);
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  const bool inTime = done.wait_for(limit) == std::future_status::ready;
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) fifo.release();
  thread.join();
  return inTime;
}

}  // namespace ravnel::testing
