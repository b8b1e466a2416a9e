#pragma once
// Runs one drive walk on a thread of its own, so the window stays responsive and can show
// progress and cancel. The lists it fills belong to the walking thread until finished() fires;
// then the window takes them. On a remote drive directories are read ahead on a small pool, and
// a read that never returns holds neither the walk nor the window (the walk's thread only ever
// waits with a timeout); on a local drive the walk's thread reads them itself, which is cheaper,
// and a walk caught in a read that does not return (a hung disk) is left behind there on Cancel
// or close: the window takes what it found and goes on.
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
  ~ScanJob() override;  // cancels a running walk; joins its thread, or leaves it in a read that hangs

  void start();
  // The walk stops at its next directory; if it is held in a read, finished() follows shortly
  // all the same (the read is left behind).
  void cancel();
  const std::string& root() const { return root_; }

  // Progress, readable at any time from the window's thread.
  int filesFound() const;
  std::string folderBeingRead() const;

  // After finished().
  const WalkResult& result() const;
  ScanLists takeLists();

 signals:
  void finished();

 private:
  struct Walk;
  class Observer;

  // True when the walk was still held in a read after grace and is now left behind (window thread).
  bool leaveBehindIfHeld(std::chrono::milliseconds grace);
  void endThread();

  const std::string root_;
  const WalkOptions options_;
  const bool remote_;  // read ahead on the pool
  // Everything the walking thread touches; it holds its own share, so a walk left in a read
  // keeps it alive after the job has gone.
  const std::shared_ptr<Walk> walk_;
  std::thread thread_;
};

}  // namespace ravnel
