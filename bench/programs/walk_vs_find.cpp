// The drive walk against find (and fd when installed) on the same tree, warm cache, interleaved
// rounds, medians.
//
//   bench_walk_vs_find ROOT [ROUNDS]
//
// The walk runs in this process, as "Add Files" runs it (the disk reader, the sorted listings,
// the three scan lists); find and fd run as processes writing their paths to /dev/null, so their
// figures include starting a process (about a millisecond).
#include "catalogue/walk.h"
#include "platform/system/disk_directory_reader.h"
#include "support/timing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace ravnel;
using namespace ravnel::bench;

namespace {

struct WalkRun {
  double wallSeconds = 0.0;
  double cpuSeconds = 0.0;
  int files = 0;
};

WalkRun walkOnce(const std::string& root) {
  const double cpu = processCpuSeconds();
  const double start = nowSeconds();
  DiskDirectoryReader reader(root);
  ScanLists lists;
  const WalkResult result = walkDrive(root, reader, lists, WalkOptions{});
  WalkRun run{nowSeconds() - start, processCpuSeconds() - cpu, result.filesFound};
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ROOT [ROUNDS]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
  const std::vector<std::string> find = {"find", root, "-iname", "*.mp3"};
  // fd passes over hidden entries as the walk does; --no-ignore spares it reading ignore files.
  const std::vector<std::string> fd = {"fdfind", "--no-ignore", "--glob", "--ignore-case", "*.mp3", root};
  const bool haveFd = onPath("fdfind");

  // Warm the cache for all of them.
  const int files = walkOnce(root).files;
  runQuietly(find);
  if (haveFd) runQuietly(fd);

  std::vector<double> walkWall, walkCpu, findWall, fdWall, fdCpu;
  for (int i = 0; i < rounds; ++i) {
    const WalkRun walk = walkOnce(root);
    walkWall.push_back(walk.wallSeconds);
    walkCpu.push_back(walk.cpuSeconds);
    const ChildRun f = runQuietly(find);
    if (!f.ok) {
      std::fprintf(stderr, "find failed\n");
      return 1;
    }
    findWall.push_back(f.wallSeconds);
    if (haveFd) {
      const ChildRun d = runQuietly(fd);
      fdWall.push_back(d.wallSeconds);
      fdCpu.push_back(d.cpuSeconds);
    }
  }

  const double walk = median(walkWall), found = median(findWall);
  std::printf("walk of %s: %d MP3 files, median of %d rounds\n", root.c_str(), files, rounds);
  std::printf("  walk      %8.1f ms wall  %8.1f ms CPU\n", walk * 1e3, median(walkCpu) * 1e3);
  std::printf("  find      %8.1f ms wall\n", found * 1e3);
  if (haveFd) std::printf("  fdfind    %8.1f ms wall  %8.1f ms CPU (all its threads)\n", median(fdWall) * 1e3, median(fdCpu) * 1e3);
  std::printf("RATIO walk / find = %.2f (goal <= 1.0)\n", walk / found);
  if (haveFd)
    std::printf("RATIO walk / fdfind = %.2f wall, %.2f CPU\n", walk / median(fdWall), median(walkCpu) / median(fdCpu));
  else
    std::printf("fdfind not installed: no fd figures\n");
  return 0;
}
