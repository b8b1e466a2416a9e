// find and findFolders on a full catalogue (32,767 files, the lists' limit) against one std::sort
// of the same file names.
#include "catalogue/catalogue_lists.h"
#include "catalogue/file_catalogue.h"
#include "catalogue/folder_catalogue.h"
#include "support/ratio_reporter.h"
#include "support/synthetic_names.h"

#include <algorithm>

namespace {

using namespace ravnel;
using namespace ravnel::bench;

// Times the two catalogue builders on one shared synthetic scan, with a plain sort of its names as
// the yardstick. Each builder benchmark copies the scan before its loop, then on every pass
// empties the result lists with the clock stopped and rebuilds them with it running. The main
// function passes the benchmark names on in pairs, builder first and sort second.
constexpr int kFiles = StringList::kMaxRows;

// The scan lists a walk of a full drive leaves; built once.
const CatalogueLists& scanned() {
  // A function-local static is built on the first call only, and the benchmarks call this before
  // their timed loops, so building the scan never counts.
  static const CatalogueLists lists = [] {
    CatalogueLists l;
    for (const ScanRow& row : syntheticScan("/media/ann/MUSIC", kFiles)) l.addFound(row.prefix, row.name);
    return l;
  }();
  return lists;
}

void BM_find(benchmark::State& state) {
  CatalogueLists lists = scanned();
  UnsortedStringList rows;
  for (auto _ : state) {
    state.PauseTiming();  // "Add Files" empties these before its walk, not in find
    // The casts give the braces one pointer type, without which the loop could not deduce its
    // list.
    for (StringList* list : {static_cast<StringList*>(&lists.List1), static_cast<StringList*>(&lists.List2),
                             static_cast<StringList*>(&lists.List5), static_cast<StringList*>(&lists.List8),
                             static_cast<StringList*>(&lists.List3), static_cast<StringList*>(&lists.List6),
                             static_cast<StringList*>(&lists.List13), static_cast<StringList*>(&lists.List7),
                             static_cast<StringList*>(&rows)})
      list->clear();
    state.ResumeTiming();
    buildFileCatalogue(lists, rows);
    benchmark::DoNotOptimize(rows);
  }
  // Rows is emptied on each pass, so this is the last pass's count, not a sum.
  state.counters["rows"] = rows.count();
}
BENCHMARK(BM_find)->Unit(benchmark::kMillisecond);

void BM_findFolders(benchmark::State& state) {
  CatalogueLists lists = scanned();
  UnsortedStringList rows;
  for (auto _ : state) {
    state.PauseTiming();  // "Add Folders" empties these before its walk
    for (StringList* list : {static_cast<StringList*>(&lists.List80), static_cast<StringList*>(&lists.List50),
                             static_cast<StringList*>(&lists.List131), static_cast<StringList*>(&lists.List130),
                             static_cast<StringList*>(&lists.List60), static_cast<StringList*>(&rows)})
      list->clear();
    state.ResumeTiming();
    buildFolderCatalogue(lists, rows);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows.count();
}
BENCHMARK(BM_findFolders)->Unit(benchmark::kMillisecond);

void BM_sortNames(benchmark::State& state) {
  const auto names = std::vector<std::string>(scanned().List12.rows());
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass needs a fresh unsorted copy; sorting in place would hand later passes sorted
    // input.
    std::vector<std::string> copy = names;
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_sortNames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // These strings must match the function names, which BENCHMARK registers as benchmark names.
  return runWithRatios(argc, argv,
                       {{"BM_find", "BM_sortNames", "goal <= 3"}, {"BM_findFolders", "BM_sortNames", "goal <= 3"}});
}
