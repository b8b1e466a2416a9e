#pragma once
// The walk with its directories read ahead on a small pool of threads. On a network share a
// directory's latency, not the CPU, bounds the walk, so several reads are kept in flight; the
// lists are still filled in the walk's exact order, from one read of each directory. (On a local
// disk with a warm cache a read costs about as much as handing it to another thread, so there
// the walk that reads on its own thread is cheaper: see bench/README.md.)
//
// The readers pull from one work list of every directory known and not yet read, the one the walk
// will enter soonest first. How far they run ahead is not tied to the walk: while the walk waits
// on one slow directory (a deep branch, a folder of 20,000 files) the others go on reading the
// rest, up to `directoriesAhead` results held and not yet walked, so memory stays bounded. The
// directory the walk waits for always goes first. A reader stuck in a read that never returns is
// left behind: it owns its share of the state and the reader, and touches nothing of the walk's
// once it ends.
#include "catalogue/walk.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace ravnel {

struct ReadAheadTrace;

struct ReadAheadLimits {
  int readers = 16;                 // threads reading directories
  int directoriesAhead = 65536;     // directories read (or being read) and not yet walked
  int stopWaitMilliseconds = 50;    // at the end, how long to wait for readers still in a read
  ReadAheadTrace* trace = nullptr;  // for the benchmarks: where the time went, filled by the walk
};

// What the readers did during one walk, in seconds from its start. Complete once the walk has
// returned (a reader left behind in a read adds nothing after that).
struct ReadAheadTrace {
  struct Sample {
    double at = 0;
    int known = 0;    // directories on the work list, not yet taken
    int reading = 0;  // being read
    int held = 0;     // read, waiting for the walk
    bool walkWaiting = false;
  };
  std::vector<Sample> samples;     // one each time a read starts or ends
  std::vector<double> readerIdle;  // per reader: time waiting for work
  std::vector<double> readerBusy;  // per reader: time inside reads
  double walkWaiting = 0;          // time the walk waited for a directory
  int walkWaits = 0;               // directories it had to wait for
  double seconds = 0;              // the whole walk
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
