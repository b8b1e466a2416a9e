#pragma once
// Runs one drive walk on a thread of its own, so the window stays responsive and can show
// progress and cancel. The lists it fills belong to the walking thread until finished() fires;
// then the window takes them. On a remote drive directories are read ahead on a small pool, and
// a read that never returns holds neither the walk nor the window (the walk's thread only ever
// waits with a timeout); on a local drive the walk's thread reads them itself, which is cheaper.
#include "catalogue/read_ahead_walk.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ravnel {

class ScanJob : public QObject {
  Q_OBJECT
 public:
  ScanJob(std::shared_ptr<DirectoryReader> reader, std::string root, WalkOptions options, bool remote,
          QObject* parent = nullptr);
  ~ScanJob() override;  // cancels a running walk and joins its thread (promptly, even on a hung read)

  void start();
  void cancel() { cancelRequested_ = true; }
  const std::string& root() const { return root_; }

  // Progress, readable at any time from the window's thread.
  int filesFound() const { return filesFound_; }
  std::string folderBeingRead() const;

  // After finished().
  const WalkResult& result() const { return result_; }
  ScanLists takeLists() { return std::move(lists_); }

 signals:
  void finished();

 private:
  class Observer;

  std::shared_ptr<DirectoryReader> reader_;  // shared with readers that may outlive the job
  const std::string root_;
  const WalkOptions options_;
  const bool remote_;  // read ahead on the pool

  // Shared with the walking thread.
  std::atomic<bool> cancelRequested_{false};  // written by the window, read by the walker
  std::atomic<int> filesFound_{0};            // written by the walker
  mutable std::mutex folderMutex_;
  std::string folder_;  // written by the walker under folderMutex_

  // Written by the walker only; read by the window after finished().
  ScanLists lists_;
  WalkResult result_;
  ReadersLeft readersLeft_;  // readers still in a read when the walk returned

  std::thread thread_;
};

}  // namespace ravnel
