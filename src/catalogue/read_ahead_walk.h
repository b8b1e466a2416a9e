#pragma once
// The walk with its directories read ahead on a small pool of threads. On a network share a
// directory's latency, not the CPU, bounds the walk, so several reads are kept in flight; the
// lists are still filled in the walk's exact order, from one read of each directory. (On a local
// disk with a warm cache a read costs about as much as handing it to another thread, so there
// the walk that reads on its own thread is cheaper: see bench/README.md.)
//
// The readers explore the tree in the walk's own order (last subdirectory first), at most
// `directoriesAhead` directories ahead of it, so memory stays bounded. The directory the walk is
// waiting for always goes first. A reader stuck in a read that never returns is left behind: it
// owns its share of the state and the reader, and touches nothing of the walk's once it ends.
#include "catalogue/walk.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace ravnel {

struct ReadAheadLimits {
  int readers = 16;               // threads reading directories
  int directoriesAhead = 1024;    // directories read (or being read) and not yet walked
  int stopWaitMilliseconds = 50;  // at the end, how long to wait for readers still in a read
};

struct ReadAheadPool;

// The readers a walk left still inside a read when it returned. They can be waited for later;
// whatever has not ended by then is left to end on its own.
class ReadersLeft {
 public:
  ReadersLeft() = default;
  ReadersLeft(ReadersLeft&&) noexcept = default;
  ReadersLeft& operator=(ReadersLeft&& other) noexcept;
  ~ReadersLeft();  // leaves behind any reader still running

  // Joins every reader if all end within the time; true when none is left.
  bool join(std::chrono::milliseconds within);

 private:
  friend WalkResult walkDriveReadingAhead(const std::string&, std::shared_ptr<DirectoryReader>, ScanLists&,
                                          const WalkOptions&, WalkObserver*, const ReadAheadLimits&, ReadersLeft*);
  void detach();

  std::shared_ptr<ReadAheadPool> pool_;
  std::vector<std::thread> threads_;
};

// reader.read() is called from several threads at once. Cancel (observer->cancelled()) is
// noticed within about 10 ms even while a read hangs. Readers still in a read after
// limits.stopWaitMilliseconds go to *left when given, else are left to end on their own.
WalkResult walkDriveReadingAhead(const std::string& root, std::shared_ptr<DirectoryReader> reader, ScanLists& lists,
                                 const WalkOptions& options, WalkObserver* observer = nullptr,
                                 const ReadAheadLimits& limits = {}, ReadersLeft* left = nullptr);

}  // namespace ravnel
