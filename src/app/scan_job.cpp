#include "app/scan_job.h"

#include "platform/patience.h"
#include "platform/qt/post_to_thread.h"

#include <QTimer>

#include <condition_variable>
#include <optional>

namespace ravnel {

namespace {

// How long a read may still take after Cancel or close before the walk is left behind in it: a
// slow disk's read ends well within it, a hung one never does.
constexpr std::chrono::milliseconds kReadGrace = patience::kWalkRead;

}  // namespace

struct ScanJob::Walk {
  explicit Walk(std::shared_ptr<DirectoryReader> r) : reader(std::move(r)) {}

  const std::shared_ptr<DirectoryReader> reader;  // shared with pool readers that may outlive the walk
  std::atomic<bool> cancelRequested{false};       // written by the window, read by the walker
  std::atomic<int> filesFound{0};                 // written by the walker
  mutable std::mutex folderMutex;
  std::string folder;  // written by the walker under folderMutex

  // The hand-over of a walk held in a read: the window may take the lists only while the walker
  // is inside reader->read(), and the walker touches nothing once it comes back out.
  std::mutex handOverMutex;
  std::condition_variable readEnded;  // the walker came out of a read
  bool inRead = false;                // under handOverMutex; written by the walker
  bool leftBehind = false;            // under handOverMutex; written by the window

  // Written by the walker until finished() (or until left behind); then the window's.
  ScanLists lists;
  WalkResult result;
  ReadersLeft readersLeft;  // pool readers still in a read when the walk returned

  // The walk's directory reads on a local drive: on the walking thread, one at a time.
  std::optional<ReadResult> readHere(const std::string& path) {
    {
      const std::lock_guard lock(handOverMutex);
      if (cancelRequested.load(std::memory_order_relaxed)) return std::nullopt;
      inRead = true;
    }
    ReadResult read = reader->read(path);
    sortListing(read.listing);
    const std::lock_guard lock(handOverMutex);
    inRead = false;
    readEnded.notify_all();
    if (leftBehind) return std::nullopt;
    return read;
  }
};

class ScanJob::Observer : public WalkObserver {
 public:
  explicit Observer(Walk& walk) : walk_(walk) {}
  void enteringDirectory(const std::string& path) override {
    std::lock_guard lock(walk_.folderMutex);
    walk_.folder = path;
  }
  void fileFound(int filesSoFar) override { walk_.filesFound.store(filesSoFar, std::memory_order_relaxed); }
  bool cancelled() override { return walk_.cancelRequested.load(std::memory_order_relaxed); }

 private:
  Walk& walk_;
};

ScanJob::ScanJob(std::shared_ptr<DirectoryReader> reader, std::string root, WalkOptions options, bool remote,
                 QObject* parent)
    : QObject(parent),
      root_(std::move(root)),
      options_(options),
      remote_(remote),
      walk_(std::make_shared<Walk>(std::move(reader))) {}

ScanJob::~ScanJob() {
  const bool walking = thread_.joinable();
  walk_->cancelRequested = true;
  leaveBehindIfHeld(kReadGrace);
  endThread();
  // Closed mid-walk: give readers that are merely slow a moment to end with the job; one held by
  // a share that stopped answering is left behind instead of holding the window.
  if (walking) walk_->readersLeft.join(patience::kWalkReadersAtClose);
}

void ScanJob::start() {
  thread_ = std::thread([this, walk = walk_, root = root_, options = options_, remote = remote_] {
    Observer observer(*walk);
    WalkResult result;
    if (remote)
      result = walkDriveReadingAhead(root, walk->reader, walk->lists, options, &observer, ReadAheadLimits{},
                                     &walk->readersLeft);
    else
      result = walkListings(
          root, [&walk](const std::string& path) { return walk->readHere(path); }, walk->lists, options, &observer);
    const std::lock_guard lock(walk->handOverMutex);
    if (walk->leftBehind) return;  // the window went on without this walk; the job may be gone
    walk->result = std::move(result);
    // Delivered on the window's thread; dropped if the job is destroyed first.
    postToThreadOf(this, [this] {
      endThread();
      emit finished();
    });
  });
}

void ScanJob::cancel() {
  if (walk_->cancelRequested.exchange(true)) return;
  // The walk sees the request at its next directory; one still in the same read after the grace
  // is not coming back soon.
  QTimer::singleShot(kReadGrace, this, [this] {
    if (!leaveBehindIfHeld(std::chrono::milliseconds(0))) return;
    endThread();
    emit finished();
  });
}

bool ScanJob::leaveBehindIfHeld(std::chrono::milliseconds grace) {
  std::unique_lock lock(walk_->handOverMutex);
  if (walk_->leftBehind) return false;
  if (walk_->readEnded.wait_for(lock, grace, [this] { return !walk_->inRead; })) return false;
  walk_->leftBehind = true;
  walk_->result.end = WalkEnd::Cancelled;
  walk_->result.filesFound = walk_->filesFound.load(std::memory_order_relaxed);
  return true;
}

void ScanJob::endThread() {
  if (!thread_.joinable()) return;
  bool leftBehind = false;
  {
    const std::lock_guard lock(walk_->handOverMutex);
    leftBehind = walk_->leftBehind;
  }
  if (leftBehind)
    thread_.detach();  // it ends on its own if the read ever returns, holding only walk_
  else
    thread_.join();
}

int ScanJob::filesFound() const { return walk_->filesFound.load(std::memory_order_relaxed); }

std::string ScanJob::folderBeingRead() const {
  std::lock_guard lock(walk_->folderMutex);
  return walk_->folder;
}

const WalkResult& ScanJob::result() const { return walk_->result; }

ScanLists ScanJob::takeLists() { return std::move(walk_->lists); }

}  // namespace ravnel
