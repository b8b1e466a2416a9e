#include "platform/audio/guarded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ravnel {
namespace {

// What one hand-over reads: a page, so that a decoder playing in real time reads little ahead and
// feels a share that stops answering at once; twice as much for each block asked for right after
// the one before ended, up to the largest, so that a scan of a long file costs few hand-overs.
constexpr std::size_t kFirstBlockBytes = 4096;
constexpr std::size_t kLargestBlockBytes = 65536;
constexpr std::chrono::milliseconds kRightAfter{20};
// How often a waiting caller asks its give-up test.
constexpr std::chrono::milliseconds kGiveUpPoll{10};

}  // namespace

// Written under `mutex` by both sides, except `block`: the reader thread fills it during a job,
// the caller copies from it only once the job is done.
struct GuardedFile::Shared {
  enum class Job { None, Open, Read };

  std::mutex mutex;
  std::condition_variable wake;
  Job job = Job::None;
  bool done = false;
  bool abandoned = false;  // the caller has gone: close the file and end
  std::string path;        // Open
  off_t offset = 0;        // Read
  std::size_t bytes = kFirstBlockBytes;
  // Answers.
  int fd = -1;
  int error = 0;
  bool regular = false;
  off_t size = 0;
  ssize_t got = 0;
  std::vector<char> block = std::vector<char>(kLargestBlockBytes);
};

namespace {

// The reader thread. Owns the descriptor; touches nothing but its shared state, so it may outlive
// the file's owner by as long as a stuck call lasts.
void serve(const std::shared_ptr<GuardedFile::Shared>& shared) {
  using Job = GuardedFile::Shared::Job;
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock, [&] { return shared->abandoned || (shared->job != Job::None && !shared->done); });
    if (shared->abandoned) break;
    const Job job = shared->job;
    const off_t offset = shared->offset;
    const std::size_t bytes = std::min(shared->bytes, shared->block.size());
    int fd = shared->fd;
    const std::string path = job == Job::Open ? shared->path : std::string();
    lock.unlock();
    int error = 0;
    bool regular = false;
    off_t size = 0;
    if (job == Job::Open) {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      struct stat info {};
      if (fd < 0 || ::fstat(fd, &info) != 0) {
        error = errno;
      } else {
        regular = S_ISREG(info.st_mode);
        size = info.st_size;
        if (regular) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      }
    }
    ssize_t got = 0;
    if (fd >= 0 && error == 0 && (job == Job::Read || regular)) {
      do {
        got = ::pread(fd, shared->block.data(), bytes, offset);
      } while (got < 0 && errno == EINTR);
      if (got < 0) error = errno;
    }
    lock.lock();
    shared->fd = fd;
    shared->error = error;
    shared->regular = regular;
    if (job == Job::Open) shared->size = size;
    shared->got = got;
    shared->done = true;
    shared->wake.notify_all();
  }
  const int fd = std::exchange(shared->fd, -1);
  lock.unlock();
  if (fd >= 0) ::close(fd);  // on a hung share even this may wait: here, nobody waits for it
}

}  // namespace

GuardedFile::GuardedFile(const std::string& path, GiveUp giveUp, std::chrono::milliseconds patience, Late late)
    : giveUp_(std::move(giveUp)), patience_(patience), late_(std::move(late)), shared_(std::make_shared<Shared>()) {
  shared_->job = Shared::Job::Open;
  shared_->path = path;
  try {
    std::thread([shared = shared_] { serve(shared); }).detach();
  } catch (const std::system_error&) {
    status_ = Status::Failed;
    error_ = EAGAIN;
    return;
  }
  if (!await()) return;
  std::lock_guard lock(shared_->mutex);
  if (!shared_->regular) {
    status_ = Status::NotAFile;
    return;
  }
  size_ = shared_->size;
  blockBytes_ = static_cast<std::size_t>(shared_->got);
}

GuardedFile::~GuardedFile() {
  std::lock_guard lock(shared_->mutex);
  shared_->abandoned = true;
  shared_->wake.notify_all();
}

bool GuardedFile::await() {
  using Clock = std::chrono::steady_clock;
  using Duration = Clock::duration;
  const auto start = Clock::now();
  const bool limited = patience_ != kNoLimit;
  const auto deadline = limited ? start + patience_ : Clock::time_point::max();
  bool late = false;
  std::unique_lock lock(shared_->mutex);
  // The late hook hears the end of a wait it heard begin, however the wait ends.
  const auto ended = [&](Status status) {
    if (status != Status::Open) status_ = status;
    if (late) {
      lock.unlock();
      late_(false);
      lock.lock();
    }
    return status == Status::Open;
  };
  for (;;) {
    const auto now = Clock::now();
    Duration slice = Duration::max();
    if (limited) slice = deadline - now;
    if (giveUp_) slice = std::min<Duration>(slice, kGiveUpPoll);
    if (late_ && !late) slice = std::min<Duration>(slice, start + patience::kFileLate - now);
    if (slice == Duration::max()) shared_->wake.wait(lock, [&] { return shared_->done; });
    if (shared_->done || shared_->wake.wait_for(lock, slice, [&] { return shared_->done; })) break;
    if (limited && Clock::now() >= deadline) return ended(Status::Stalled);
    if (late_ && !late && Clock::now() >= start + patience::kFileLate) {
      late = true;
      lock.unlock();
      late_(true);
      lock.lock();
      if (shared_->done) break;
    }
    if (giveUp_) {
      lock.unlock();
      const bool stop = giveUp_();
      lock.lock();
      if (stop && !shared_->done) return ended(Status::GivenUp);
    }
  }
  ended(Status::Open);
  shared_->job = Shared::Job::None;
  shared_->done = false;
  if (shared_->error != 0) {
    status_ = Status::Failed;
    error_ = shared_->error;
    return false;
  }
  return true;
}

bool GuardedFile::fetch(off_t offset) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->job = Shared::Job::Read;
    const bool followsOn = offset == blockStart_ + static_cast<off_t>(blockBytes_) &&
                           std::chrono::steady_clock::now() - answeredAt_ < kRightAfter;
    shared_->bytes = followsOn ? std::min(2 * shared_->bytes, kLargestBlockBytes) : kFirstBlockBytes;
    shared_->offset = offset;
    shared_->wake.notify_all();
  }
  blockStart_ = offset;
  blockBytes_ = 0;
  if (!await()) return false;
  std::lock_guard lock(shared_->mutex);
  blockBytes_ = static_cast<std::size_t>(shared_->got);
  answeredAt_ = std::chrono::steady_clock::now();
  return true;
}

ssize_t GuardedFile::read(void* buffer, std::size_t bytes) {
  if (status_ != Status::Open) return -1;
  if (bytes == 0) return 0;
  const bool inBlock = offset_ >= blockStart_ && offset_ < blockStart_ + static_cast<off_t>(blockBytes_);
  if (!inBlock && (!fetch(offset_) || blockBytes_ == 0)) return status_ == Status::Open ? 0 : -1;
  const auto from = static_cast<std::size_t>(offset_ - blockStart_);
  const std::size_t count = std::min(bytes, blockBytes_ - from);
  std::memcpy(buffer, shared_->block.data() + from, count);
  offset_ += static_cast<off_t>(count);
  return static_cast<ssize_t>(count);
}

off_t GuardedFile::seek(off_t offset, int whence) {
  if (status_ != Status::Open) return -1;
  off_t base = 0;
  switch (whence) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      base = offset_;
      break;
    case SEEK_END:
      base = size_;
      break;
    default:
      errno = EINVAL;
      return -1;
  }
  if (base + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  offset_ = base + offset;
  return offset_;
}

ssize_t GuardedFile::readHook(void* file, void* buffer, std::size_t bytes) {
  return static_cast<GuardedFile*>(file)->read(buffer, bytes);
}

off_t GuardedFile::seekHook(void* file, off_t offset, int whence) {
  return static_cast<GuardedFile*>(file)->seek(offset, whence);
}

}  // namespace ravnel
