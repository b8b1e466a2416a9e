#include "app/scan_job.h"

#include "platform/qt/post_to_thread.h"

namespace ravnel {

class ScanJob::Observer : public WalkObserver {
 public:
  explicit Observer(ScanJob& job) : job_(job) {}
  void enteringDirectory(const std::string& path) override {
    std::lock_guard lock(job_.folderMutex_);
    job_.folder_ = path;
  }
  void fileFound(int filesSoFar) override { job_.filesFound_.store(filesSoFar, std::memory_order_relaxed); }
  bool cancelled() override { return job_.cancelRequested_.load(std::memory_order_relaxed); }

 private:
  ScanJob& job_;
};

ScanJob::ScanJob(std::shared_ptr<DirectoryReader> reader, std::string root, WalkOptions options, bool remote,
                 QObject* parent)
    : QObject(parent), reader_(std::move(reader)), root_(std::move(root)), options_(options), remote_(remote) {}

ScanJob::~ScanJob() {
  const bool walking = thread_.joinable();
  cancel();
  if (thread_.joinable()) thread_.join();
  // Closed mid-walk: give readers that are merely slow a moment to end with the job; one held by
  // a share that stopped answering is left behind instead of holding the window.
  if (walking) readersLeft_.join(std::chrono::milliseconds(300));
}

void ScanJob::start() {
  thread_ = std::thread([this] {
    Observer observer(*this);
    if (remote_)
      result_ = walkDriveReadingAhead(root_, reader_, lists_, options_, &observer, ReadAheadLimits{}, &readersLeft_);
    else
      result_ = walkDrive(root_, *reader_, lists_, options_, &observer);
    // Delivered on the window's thread; dropped if the job is destroyed first.
    postToThreadOf(this, [this] {
      if (thread_.joinable()) thread_.join();
      emit finished();
    });
  });
}

std::string ScanJob::folderBeingRead() const {
  std::lock_guard lock(folderMutex_);
  return folder_;
}

}  // namespace ravnel
