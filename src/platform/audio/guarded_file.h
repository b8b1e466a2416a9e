#pragma once
// A file opened and read on a thread of its own, so that a call that never returns (a share whose
// server has gone) costs the caller a wait it can end instead of its thread. The caller waits for
// each answer at most `patience` (or for as long as the file takes, with kNoLimit), and less when
// its give-up test says so; after either the file is dead to it, and the reader thread is left
// behind holding only its own state and the descriptor, which it closes once the stuck call
// returns. A wait that goes on past patience::kFileLate is told to the caller's late hook, and so
// is its end. Reads are served from a block read ahead, so the small reads of a decoder cost one
// hand-over per block, and a scan few (see guarded_file.cpp).
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/patience.h"

namespace ravnel {

class GuardedFile {
 public:
  // Polled on the caller's thread while it waits: true ends the wait at once.
  using GiveUp = std::function<bool()>;
  // Told on the caller's thread: true once a wait has gone on for patience::kFileLate, false when
  // that wait ends, answered or not.
  using Late = std::function<void(bool late)>;
  // A share that still answers answers within this.
  static constexpr std::chrono::milliseconds kPatience = patience::kFileRead;
  // Waits for as long as the file takes: only the give-up test ends a wait (slow is not dead).
  static constexpr std::chrono::milliseconds kNoLimit = std::chrono::milliseconds::max();

  enum class Status {
    Open,
    Failed,    // open() or read() failed: error() says why
    NotAFile,  // a folder, a FIFO, a device...
    Stalled,   // a call did not return within the patience
    GivenUp,   // the give-up test ended a wait
  };

  // Opens a regular file for reading (O_NONBLOCK, so a FIFO cannot block the open itself) and
  // reads its first block.
  explicit GuardedFile(const std::string& path, GiveUp giveUp = {}, std::chrono::milliseconds patience = kPatience,
                       Late late = {});
  ~GuardedFile();
  GuardedFile(const GuardedFile&) = delete;
  GuardedFile& operator=(const GuardedFile&) = delete;

  Status status() const { return status_; }
  bool isOpen() const { return status_ == Status::Open; }
  int error() const { return error_; }  // errno, when Failed
  off_t size() const { return size_; }

  // As POSIX read and lseek, at the file's own offset; -1 once the file is no longer Open. A seek
  // costs no call into the file.
  ssize_t read(void* buffer, std::size_t bytes);
  off_t seek(off_t offset, int whence);

  // libmpg123's reader hooks (mpg123_replace_reader_handle), the handle being a GuardedFile.
  static ssize_t readHook(void* file, void* buffer, std::size_t bytes);
  static off_t seekHook(void* file, off_t offset, int whence);

  struct Shared;  // what the caller and the reader thread share (guarded_file.cpp)

 private:
  // Waits for the reader thread's answer to the job just given; false when the file is no longer
  // Open after it.
  bool await();
  bool fetch(off_t offset);

  const GiveUp giveUp_;
  const std::chrono::milliseconds patience_;
  const Late late_;
  std::shared_ptr<Shared> shared_;
  Status status_ = Status::Open;
  int error_ = 0;
  off_t size_ = 0;
  off_t offset_ = 0;
  off_t blockStart_ = 0;  // where the block read ahead begins, and its length (in shared_)
  std::size_t blockBytes_ = 0;
  std::chrono::steady_clock::time_point answeredAt_;  // when the last block came
};

}  // namespace ravnel
