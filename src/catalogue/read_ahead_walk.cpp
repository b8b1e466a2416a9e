#include "catalogue/read_ahead_walk.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <optional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace ravnel {

using namespace std::chrono_literals;

using Clock = std::chrono::steady_clock;

// Shared by the walking thread and the readers; every field under `mutex`. Owned jointly, so a
// reader left in a hung read keeps it alive after the walk has returned.
struct ReadAheadPool {
  // A directory known and not yet read. Its place in the walk's order: for each directory from
  // the root down to it, how many of its siblings the walk enters first. The walk enters
  // directories in the lexicographic order of their places.
  using Place = std::vector<std::uint32_t>;
  struct Known {
    Place place;
    std::string path;
  };
  static bool walkedLater(const Known& a, const Known& b) { return a.place > b.place; }

  ReadAheadPool(std::shared_ptr<DirectoryReader> r, const ReadAheadLimits& limits, char separator)
      : reader(std::move(r)),
        ahead(static_cast<std::size_t>(std::max(1, limits.directoriesAhead))),
        separator(separator),
        branchOf(static_cast<std::size_t>(std::max(1, limits.readers))),
        tracing(limits.trace != nullptr),
        started(Clock::now()),
        idleSince(branchOf.size()),
        idleFor(idleSince.size()),
        busyFor(idleSince.size()) {}

  const std::shared_ptr<DirectoryReader> reader;
  const std::size_t ahead;
  const char separator;

  std::mutex mutex;
  std::condition_variable work;   // idle readers wait for a directory to read
  std::condition_variable ready;  // the walk waits for its result; the end waits for the readers
  // The work list: every directory known and not yet taken. Most readers take the one the walk
  // enters soonest (a heap on places). Every fourth reader goes down a branch of its own instead,
  // depth first (its own stack of what it found), and when that is done takes the directory
  // known longest: so a branch the walk reaches late, a deep chain of folders, is not left to the
  // end, and each reader stays in one part of the tree, whose path lookups the share still has
  // cached. An entry taken one way is left in the others and passed over there.
  std::unordered_map<std::string, Place> known;
  std::vector<Known> soonestWalked;  // a heap
  std::deque<std::string> longestKnown;
  std::vector<std::vector<std::string>> branchOf;    // per reader going down a branch of its own
  std::optional<Known> neededNow;                    // the walk waits for it: read next
  std::unordered_set<std::string> reading;           // being read now
  std::unordered_map<std::string, ReadResult> held;  // read, not yet walked
  std::string walkWaitsFor;                          // what the walk is blocked on, if it is
  int idle = 0;                                      // readers waiting on `work`
  bool stopping = false;
  int finished = 0;  // readers that have left their loop

  // Where the time goes, kept only when the walk was given a trace.
  const bool tracing;
  const Clock::time_point started;
  std::vector<ReadAheadTrace::Sample> samples;
  std::vector<std::optional<Clock::time_point>> idleSince;  // per reader, while it waits
  std::vector<double> idleFor, busyFor;                     // per reader
  double walkWaiting = 0;
  int walkWaits = 0;

  double since(Clock::time_point then) const { return std::chrono::duration<double>(Clock::now() - then).count(); }
  void sample() {
    if (tracing)
      samples.push_back({since(started), static_cast<int>(known.size()), static_cast<int>(reading.size()),
                         static_cast<int>(held.size()), !walkWaitsFor.empty()});
  }

  // Wakes no more readers than there is work for: waking every reader for every directory costs
  // more than the reads on a fast share.
  void wake(std::size_t jobs) {
    for (std::size_t i = 0; i < jobs && i < static_cast<std::size_t>(idle); ++i) work.notify_one();
  }

  bool roomAhead() const { return held.size() + reading.size() < ahead; }

  void addKnown(Known directory) {
    if (!known.emplace(directory.path, directory.place).second) return;  // a name listed twice
    longestKnown.push_back(directory.path);
    soonestWalked.push_back(std::move(directory));
    std::push_heap(soonestWalked.begin(), soonestWalked.end(), walkedLater);
  }

  std::optional<Known> takeKnown(const std::string& path) {
    const auto it = known.find(path);
    if (it == known.end()) return std::nullopt;
    Known taken{std::move(it->second), path};
    known.erase(it);
    return taken;
  }

  static bool goesDownBranches(std::size_t reader) { return reader % 4 == 3; }

  // The walk takes the last subdirectory first: that one's place among its siblings is 0. Gives
  // the path of the only subdirectory, when there is just one.
  std::optional<std::string> addSubdirectories(std::size_t reader, const Known& parent, const ReadResult& result) {
    const std::vector<std::string>& names = result.listing.subdirectories;
    if (result.status != ReadStatus::Ok || names.empty()) return std::nullopt;
    const std::string prefix = folderPrefix(parent.path, separator);
    for (std::size_t i = 0; i < names.size(); ++i) {
      Known child{parent.place, prefix + names[i]};
      child.place.push_back(static_cast<std::uint32_t>(names.size() - 1 - i));
      if (goesDownBranches(reader)) branchOf[reader].push_back(child.path);  // the walk's first on top
      addKnown(std::move(child));
    }
    if (names.size() > 1) wake(names.size() - 1);  // the reader that read the parent takes one itself
    return names.size() == 1 ? std::optional(prefix + names.front()) : std::nullopt;
  }

  // The next directory to read, or nothing to wait. With `ahead` results held, only the one the
  // walk waits for.
  std::optional<Known> nextToRead(std::size_t reader) {
    if (neededNow) return std::exchange(neededNow, std::nullopt);
    if (!roomAhead()) return std::nullopt;
    for (std::vector<std::string>& branch = branchOf[reader]; !branch.empty();) {
      std::optional<Known> next = takeKnown(branch.back());
      branch.pop_back();
      if (next) return next;
    }
    while (goesDownBranches(reader) && !longestKnown.empty()) {
      std::optional<Known> next = takeKnown(longestKnown.front());
      longestKnown.pop_front();
      if (next) return next;
    }
    while (!soonestWalked.empty()) {
      std::pop_heap(soonestWalked.begin(), soonestWalked.end(), walkedLater);
      Known next = std::move(soonestWalked.back());
      soonestWalked.pop_back();
      if (known.erase(next.path)) return next;
    }
    return std::nullopt;
  }

  void readLoop(std::size_t self) {
    std::unique_lock lock(mutex);
    std::optional<Known> next;
    while (!stopping) {
      if (!next) next = nextToRead(self);
      if (!next) {
        ++idle;
        if (tracing) idleSince[self] = Clock::now();
        work.wait(lock);
        if (tracing) idleFor[self] += since(*std::exchange(idleSince[self], std::nullopt));
        --idle;
        continue;
      }
      reading.insert(next->path);
      sample();
      lock.unlock();
      const Clock::time_point readStart = tracing ? Clock::now() : Clock::time_point{};
      ReadResult result = reader->read(next->path);
      if (result.status == ReadStatus::Ok) sortListing(result.listing);
      lock.lock();
      reading.erase(next->path);
      if (stopping) break;
      if (tracing) busyFor[self] += since(readStart);
      const std::optional<std::string> only = addSubdirectories(self, *next, result);
      const bool wanted = next->path == walkWaitsFor;
      held.insert_or_assign(std::move(next->path), std::move(result));
      next.reset();
      sample();
      if (wanted) ready.notify_all();
      // A chain of single folders is followed by one reader straight down, whatever the order.
      if (only && roomAhead() && !neededNow) next = takeKnown(*only);
    }
    ++finished;
    ready.notify_all();
  }

  // The walk's side: the result for path, read ahead or read now; nothing once cancelled.
  std::optional<ReadResult> fetch(const std::string& path, WalkObserver* observer) {
    std::unique_lock lock(mutex);
    std::optional<Clock::time_point> waitingSince;
    for (;;) {
      if (const auto it = held.find(path); it != held.end()) {
        ReadResult result = std::move(it->second);
        held.erase(it);
        walkWaitsFor.clear();
        if (waitingSince) {
          walkWaiting += since(*waitingSince);
          ++walkWaits;
        }
        if (!known.empty()) wake(1);  // room for one more ahead
        return result;
      }
      if (!waitingSince && tracing) waitingSince = Clock::now();
      walkWaitsFor = path;
      if (!reading.count(path) && (!neededNow || neededNow->path != path)) {
        // Not taken yet: it goes before everything else. (Not even known when a name is listed
        // twice: the walk's second visit reads it again.)
        neededNow = takeKnown(path);
        if (!neededNow) neededNow = Known{{}, path};
        wake(1);
      }
      ready.wait_for(lock, 10ms);
      if (observer && observer->cancelled()) return std::nullopt;
    }
  }

  // At the end, under the lock: what the readers did.
  void fillTrace(ReadAheadTrace& trace) {
    trace.samples = std::move(samples);
    for (std::size_t i = 0; i < idleSince.size(); ++i)
      if (idleSince[i]) idleFor[i] += since(*idleSince[i]);
    trace.readerIdle = idleFor;
    trace.readerBusy = busyFor;
    trace.walkWaiting = walkWaiting;
    trace.walkWaits = walkWaits;
    trace.seconds = since(started);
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
  pool->addKnown({{}, root});
  const std::size_t readers = pool->idleFor.size();
  ReadersLeft started;
  started.pool_ = pool;
  started.threads_.reserve(readers);
  for (std::size_t i = 0; i < readers; ++i) started.threads_.emplace_back([pool, i] { pool->readLoop(i); });

  WalkResult result = walkListings(
      root, [&](const std::string& path) { return pool->fetch(path, observer); }, lists, options, observer);

  {
    std::lock_guard lock(pool->mutex);
    pool->stopping = true;
    if (limits.trace) pool->fillTrace(*limits.trace);
    pool->known.clear();
    pool->soonestWalked.clear();
    pool->longestKnown.clear();
    for (std::vector<std::string>& branch : pool->branchOf) branch.clear();
    pool->held.clear();
    pool->work.notify_all();
  }
  // Readers that are still inside a read (a share that stopped answering) are not waited for
  // long; they hold the pool, never the lists.
  if (!started.join(std::chrono::milliseconds(limits.stopWaitMilliseconds)) && left) *left = std::move(started);
  return result;
}

}  // namespace ravnel
