#pragma once
// Google Benchmark's console output, plus a closing line per ratio between two benchmarks of the
// same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ravnel::bench {

struct Ratio {
  std::string numerator;    // benchmark names as Google Benchmark prints them
  std::string denominator;  // "" reports the numerator alone, in microseconds
  std::string goal;         // printed beside the figure
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so a saved run reads cleanly.
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  // With --benchmark_repetitions the median of the repetitions is taken, else the one run.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        seconds_[name] = seconds;
        medians_[name] = true;
      } else if (run.run_type == Run::RT_Iteration && !medians_[name]) {
        seconds_[name] = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatios(const std::vector<Ratio>& ratios) const {
    for (const Ratio& ratio : ratios) {
      const auto n = seconds_.find(ratio.numerator);
      if (n == seconds_.end()) continue;
      if (ratio.denominator.empty()) {
        std::printf("REPORT %s = %.1f us (%s)\n", ratio.numerator.c_str(), n->second * 1e6, ratio.goal.c_str());
        continue;
      }
      const auto d = seconds_.find(ratio.denominator);
      if (d == seconds_.end() || d->second <= 0) continue;
      std::printf("RATIO %s / %s = %.2f (%s)\n", ratio.numerator.c_str(), ratio.denominator.c_str(),
                  n->second / d->second, ratio.goal.c_str());
    }
  }

 private:
  std::map<std::string, double> seconds_;
  std::map<std::string, bool> medians_;
};

// The main of a ratio benchmark program.
inline int runWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios(ratios);
  std::fflush(stdout);
  benchmark::Shutdown();
  return 0;
}

}  // namespace ravnel::bench
