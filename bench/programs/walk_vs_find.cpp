// The drive walk against find (and fd when installed) on the same tree, interleaved rounds,
// medians.
//
//   bench_walk_vs_find ROOT [ROUNDS] [SETTLE_MS]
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

WalkRun walkOnce(const std::string& root, bool readAhead) {
  const double cpu = processCpuSeconds();
  const double start = nowSeconds();
  ScanLists lists;
  WalkResult result;
  if (readAhead) {
    result = walkDriveReadingAhead(root, std::make_shared<DiskDirectoryReader>(root), lists, WalkOptions{}, nullptr,
                                   limits());
  } else {
    DiskDirectoryReader reader(root);
    result = walkDrive(root, reader, lists, WalkOptions{});
  }
  return WalkRun{nowSeconds() - start, processCpuSeconds() - cpu, result.filesFound};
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
  const bool haveFd = onPath("fdfind");

  // Warm the cache for all of them (on a local drive; on the share it settles again).
  const int files = walkOnce(root, true).files;
  walkOnce(root, false);
  runQuietly(find);
  if (haveFd) runQuietly(fd);

  std::vector<double> walkWall, walkCpu, oneWall, oneCpu, findWall, fdWall, fdCpu;
  for (int i = 0; i < rounds; ++i) {
    settle();
    const WalkRun walk = walkOnce(root, true);
    walkWall.push_back(walk.wallSeconds);
    walkCpu.push_back(walk.cpuSeconds);
    settle();
    const WalkRun one = walkOnce(root, false);
    oneWall.push_back(one.wallSeconds);
    oneCpu.push_back(one.cpuSeconds);
    settle();
    const ChildRun f = runQuietly(find);
    if (!f.ok) {
      std::fprintf(stderr, "find failed\n");
      return 1;
    }
    findWall.push_back(f.wallSeconds);
    if (haveFd) {
      settle();
      const ChildRun d = runQuietly(fd);
      fdWall.push_back(d.wallSeconds);
      fdCpu.push_back(d.cpuSeconds);
    }
  }

  const double walk = median(walkWall), found = median(findWall);
  std::printf("walk of %s: %d MP3 files, median of %d rounds%s\n", root.c_str(), files, rounds,
              settleMs ? (", " + std::to_string(settleMs) + " ms settling before each run").c_str() : "");
  std::printf("  walk (read ahead)       %8.1f ms wall  %8.1f ms CPU\n", walk * 1e3, median(walkCpu) * 1e3);
  std::printf("  walk (one at a time)    %8.1f ms wall  %8.1f ms CPU\n", median(oneWall) * 1e3, median(oneCpu) * 1e3);
  std::printf("  find                    %8.1f ms wall\n", found * 1e3);
  if (haveFd)
    std::printf("  fdfind                  %8.1f ms wall  %8.1f ms CPU (all its threads)\n", median(fdWall) * 1e3,
                median(fdCpu) * 1e3);
  const double one = median(oneWall);
  std::printf("RATIO read ahead / find = %.2f, one at a time / find = %.2f\n", walk / found, one / found);
  std::printf("RATIO read ahead / one at a time = %.2f wall, %.2f CPU\n", walk / one, median(walkCpu) / median(oneCpu));
  if (haveFd)
    std::printf("RATIO read ahead / fdfind = %.2f wall, one at a time / fdfind = %.2f wall\n", walk / median(fdWall),
                one / median(fdWall));
  else
    std::printf("fdfind not installed: no fd figures\n");
  return 0;
}
