// The drive walk against find (and fd when installed) on the same tree, interleaved rounds,
// medians.
//
//   bench_walk_vs_find ROOT [ROUNDS] [SETTLE_MS]
//
// WALKS=ahead,one,find,fd (the default: all) runs only those named, as the slow shares need;
// WARM=0 leaves out the untimed warming round; READERS=N tries another pool size; TRACE=1 adds one
// traced read-ahead walk: each reader's idle time and the work list's depth over the walk.
//
// Both walks run in this process as "Add Files" runs them (the disk reader, the sorted listings,
// the three scan lists): with directories read ahead on the pool, as on a remote drive, and
// reading one directory at a time on the walk's own thread, as on a local drive. find and fd run as processes writing
// their paths to /dev/null, so their figures include starting a process (about a millisecond). SETTLE_MS waits that
// long before each run: on the delay file system, whose lookups are cached for a second, 1100 makes every run start
// from the same cold cache; on a local drive 0 keeps the cache warm for all.
#include "catalogue/read_ahead_walk.h"
#include "catalogue/walk.h"
#include "platform/disk/disk_directory_reader.h"
#include "support/timing.h"

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

using namespace ravnel;
using namespace ravnel::bench;

namespace {

struct WalkRun {
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;
  int files = 0;
};

// READERS=N tries another pool size.
ReadAheadLimits limits() {
  ReadAheadLimits limits;
  if (const char* readers = std::getenv("READERS")) limits.readers = std::atoi(readers);
  return limits;
}

bool wanted(const char* walk) {
  const char* walks = std::getenv("WALKS");
  if (!walks) return true;
  const std::string list = "," + std::string(walks) + ",";
  return list.find("," + std::string(walk) + ",") != std::string::npos;
}

WalkRun walkOnce(const std::string& root, bool readAhead, ReadAheadTrace* trace = nullptr) {
  const double cpu = processCpuSeconds();
  const double start = nowSeconds();
  ScanLists lists;
  WalkResult result;
  if (readAhead) {
    ReadAheadLimits traced = limits();
    traced.trace = trace;
    result =
        walkDriveReadingAhead(root, std::make_shared<DiskDirectoryReader>(root), lists, WalkOptions{}, nullptr, traced);
  } else {
    DiskDirectoryReader reader(root);
    result = walkDrive(root, reader, lists, WalkOptions{});
  }
  return WalkRun{nowSeconds() - start, processCpuSeconds() - cpu, result.filesFound};
}

// Where one walk's time went: how long each reader waited for work, how long the walk waited for
// a directory, and the work list over ten slices of the walk.
void printTrace(const ReadAheadTrace& trace) {
  std::vector<double> idle = trace.readerIdle;
  std::sort(idle.begin(), idle.end());
  double busy = 0;
  for (double b : trace.readerBusy) busy += b;
  std::printf(
      "TRACE walk %.1f ms; readers busy %.0f %% of their time; idle per reader %.1f / %.1f / %.1f ms "
      "(least / median / most); the walk waited %.1f ms for %d directories\n",
      trace.seconds * 1e3, 100 * busy / (trace.seconds * static_cast<double>(idle.size())), idle.front() * 1e3,
      median(idle) * 1e3, idle.back() * 1e3, trace.walkWaiting * 1e3, trace.walkWaits);
  std::printf("TRACE slice  known  reading  held  walk waiting\n");
  constexpr int kSlices = 10;
  for (int slice = 0; slice < kSlices; ++slice) {
    double known = 0, reading = 0, held = 0, waiting = 0, n = 0;
    for (const ReadAheadTrace::Sample& s : trace.samples) {
      if (static_cast<int>(s.at / trace.seconds * kSlices) != slice) continue;
      known += s.known, reading += s.reading, held += s.held, waiting += s.walkWaiting, ++n;
    }
    if (n > 0)
      std::printf("TRACE %5d %6.0f %8.1f %5.0f %8.0f %%\n", slice, known / n, reading / n, held / n, 100 * waiting / n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ROOT [ROUNDS] [SETTLE_MS]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  const int settleMs = argc > 3 ? std::atoi(argv[3]) : 0;
  const auto settle = [settleMs] { std::this_thread::sleep_for(std::chrono::milliseconds(settleMs)); };
  const std::vector<std::string> find = {"find", root, "-iname", "*.mp3"};
  // fd passes over hidden entries as the walk does; --no-ignore spares it reading ignore files.
  const std::vector<std::string> fd = {"fdfind", "--no-ignore", "--glob", "--ignore-case", "*.mp3", root};
  const bool haveFd = onPath("fdfind") && wanted("fd");
  const bool ahead = wanted("ahead"), oneAtATime = wanted("one"), withFind = wanted("find");
  const char* warm = std::getenv("WARM");

  // Warm the cache for all of them (on a local drive; on the share it settles again).
  int files = 0;
  if (!warm || std::string(warm) != "0") {
    if (ahead) files = walkOnce(root, true).files;
    if (oneAtATime) files = walkOnce(root, false).files;
    if (withFind) runQuietly(find);
    if (haveFd) runQuietly(fd);
  }

  std::vector<double> walkWall, walkCpu, oneWall, oneCpu, findWall, fdWall, fdCpu;
  for (int i = 0; i < rounds; ++i) {
    if (ahead) {
      settle();
      const WalkRun walk = walkOnce(root, true);
      walkWall.push_back(walk.wallSeconds);
      walkCpu.push_back(walk.cpuSeconds);
      files = walk.files;
    }
    if (oneAtATime) {
      settle();
      const WalkRun one = walkOnce(root, false);
      oneWall.push_back(one.wallSeconds);
      oneCpu.push_back(one.cpuSeconds);
      files = one.files;
    }
    if (withFind) {
      settle();
      const ChildRun f = runQuietly(find);
      if (!f.ok) {
        std::fprintf(stderr, "find failed\n");
        return 1;
      }
      findWall.push_back(f.wallSeconds);
    }
    if (haveFd) {
      settle();
      const ChildRun d = runQuietly(fd);
      fdWall.push_back(d.wallSeconds);
      fdCpu.push_back(d.cpuSeconds);
    }
  }

  const double walk = median(walkWall), found = median(findWall), one = median(oneWall);
  std::printf("walk of %s: %d MP3 files, median of %d rounds%s\n", root.c_str(), files, rounds,
              settleMs ? (", " + std::to_string(settleMs) + " ms settling before each run").c_str() : "");
  if (ahead) std::printf("  walk (read ahead)       %8.1f ms wall  %8.1f ms CPU\n", walk * 1e3, median(walkCpu) * 1e3);
  if (oneAtATime)
    std::printf("  walk (one at a time)    %8.1f ms wall  %8.1f ms CPU\n", one * 1e3, median(oneCpu) * 1e3);
  if (withFind) std::printf("  find                    %8.1f ms wall\n", found * 1e3);
  if (haveFd)
    std::printf("  fdfind                  %8.1f ms wall  %8.1f ms CPU (all its threads)\n", median(fdWall) * 1e3,
                median(fdCpu) * 1e3);
  if (withFind && ahead && oneAtATime)
    std::printf("RATIO read ahead / find = %.2f, one at a time / find = %.2f\n", walk / found, one / found);
  if (ahead && oneAtATime)
    std::printf("RATIO read ahead / one at a time = %.2f wall, %.2f CPU\n", walk / one,
                median(walkCpu) / median(oneCpu));
  if (haveFd && ahead) std::printf("RATIO read ahead / fdfind = %.2f wall\n", walk / median(fdWall));
  if (haveFd && oneAtATime) std::printf("RATIO one at a time / fdfind = %.2f wall\n", one / median(fdWall));
  if (!onPath("fdfind")) std::printf("fdfind not installed: no fd figures\n");
  if (ahead && std::getenv("TRACE")) {
    settle();
    ReadAheadTrace trace;
    walkOnce(root, true, &trace);
    printTrace(trace);
  }
  return 0;
}
