#include "catalogue/read_ahead_walk.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ravnel {

using namespace std::chrono_literals;

// Shared by the walking thread and the readers; every field under `mutex`. Owned jointly, so a
// reader left in a hung read keeps it alive after the walk has returned.
struct ReadAheadPool {
  ReadAheadPool(std::shared_ptr<DirectoryReader> r, const ReadAheadLimits& limits, char separator)
      : reader(std::move(r)),
        ahead(static_cast<std::size_t>(std::max(1, limits.directoriesAhead))),
        separator(separator) {}

  const std::shared_ptr<DirectoryReader> reader;
  const std::size_t ahead;
  const char separator;

  std::mutex mutex;
  std::condition_variable work;                      // idle readers wait for a path to read
  std::condition_variable ready;                     // the walk waits for its result; the end waits for the readers
  std::vector<std::string> pending;                  // known, not yet read; the back is read first
  std::string urgent;                                // the path the walk waits for; read next
  std::unordered_set<std::string> reading;           // being read now
  std::unordered_map<std::string, ReadResult> done;  // read, not yet walked
  std::string awaited;                               // what the walk is blocked on, if it is
  int idle = 0;                                      // readers waiting on `work`
  bool stopping = false;
  int finished = 0;  // readers that have left their loop

  // Wakes no more readers than there is work for: on a fast disk, waking every reader for every
  // directory costs more than the reads.
  void wake(std::size_t jobs) {
    for (std::size_t i = 0; i < jobs && i < static_cast<std::size_t>(idle); ++i) work.notify_one();
  }

  // The walk takes the last subdirectory first; so do the readers.
  void queueSubdirectories(const std::string& path, const ReadResult& result) {
    if (result.status != ReadStatus::Ok || result.listing.subdirectories.empty()) return;
    const std::string prefix = folderPrefix(path, separator);
    for (const std::string& name : result.listing.subdirectories) pending.push_back(prefix + name);
    wake(result.listing.subdirectories.size());
  }

  // The next path to read, or empty to wait.
  std::string take() {
    if (!urgent.empty()) return std::exchange(urgent, {});
    if (pending.empty() || done.size() + reading.size() >= ahead) return {};
    std::string path = std::move(pending.back());
    pending.pop_back();
    return path;
  }

  void readLoop() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      std::string path = take();
      if (path.empty()) {
        ++idle;
        work.wait(lock);
        --idle;
        continue;
      }
      reading.insert(path);
      lock.unlock();
      ReadResult result = reader->read(path);
      if (result.status == ReadStatus::Ok) sortListing(result.listing);
      lock.lock();
      reading.erase(path);
      if (stopping) break;
      queueSubdirectories(path, result);
      const bool awaitedNow = path == awaited;
      done.insert_or_assign(std::move(path), std::move(result));
      if (awaitedNow) ready.notify_all();
    }
    ++finished;
    ready.notify_all();
  }

  // The walk's side: the result for path, read ahead or read now; nothing once cancelled.
  std::optional<ReadResult> fetch(const std::string& path, WalkObserver* observer) {
    std::unique_lock lock(mutex);
    for (;;) {
      if (const auto it = done.find(path); it != done.end()) {
        ReadResult result = std::move(it->second);
        done.erase(it);
        awaited.clear();
        if (!pending.empty()) wake(1);  // room for one more ahead
        return result;
      }
      if (urgent != path && !reading.count(path)) {
        // Not read yet: it goes before everything else. (Not even known to the readers when it
        // is the root, or a name listed twice.)
        const auto it = std::find(pending.rbegin(), pending.rend(), path);
        if (it != pending.rend()) pending.erase(std::next(it).base());
        if (!urgent.empty()) pending.push_back(std::exchange(urgent, {}));
        urgent = path;
        wake(1);
      }
      awaited = path;
      ready.wait_for(lock, 10ms);
      if (observer && observer->cancelled()) return std::nullopt;
    }
  }
};

ReadersLeft& ReadersLeft::operator=(ReadersLeft&& other) noexcept {
  detach();
  pool_ = std::move(other.pool_);
  threads_ = std::move(other.threads_);
  other.threads_.clear();
  return *this;
}

ReadersLeft::~ReadersLeft() { detach(); }

void ReadersLeft::detach() {
  for (std::thread& thread : threads_) thread.detach();
  threads_.clear();
  pool_.reset();
}

bool ReadersLeft::join(std::chrono::milliseconds within) {
  if (threads_.empty()) return true;
  std::unique_lock lock(pool_->mutex);
  const int readers = static_cast<int>(threads_.size());
  if (!pool_->ready.wait_for(lock, within, [&] { return pool_->finished == readers; })) return false;
  lock.unlock();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  pool_.reset();
  return true;
}

WalkResult walkDriveReadingAhead(const std::string& root, std::shared_ptr<DirectoryReader> reader, ScanLists& lists,
                                 const WalkOptions& options, WalkObserver* observer, const ReadAheadLimits& limits,
                                 ReadersLeft* left) {
  auto pool = std::make_shared<ReadAheadPool>(std::move(reader), limits, options.separator);
  pool->pending.push_back(root);
  const int readers = std::max(1, limits.readers);
  ReadersLeft started;
  started.pool_ = pool;
  started.threads_.reserve(static_cast<std::size_t>(readers));
  for (int i = 0; i < readers; ++i) started.threads_.emplace_back([pool] { pool->readLoop(); });

  WalkResult result = walkListings(
      root, [&](const std::string& path) { return pool->fetch(path, observer); }, lists, options, observer);

  {
    std::lock_guard lock(pool->mutex);
    pool->stopping = true;
    pool->pending.clear();
    pool->done.clear();
    pool->work.notify_all();
  }
  // Readers that are still inside a read (a share that stopped answering) are not waited for
  // long; they hold the pool, never the lists.
  if (!started.join(std::chrono::milliseconds(limits.stopWaitMilliseconds)) && left) *left = std::move(started);
  return result;
}

}  // namespace ravnel
