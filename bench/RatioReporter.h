// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmarks' console report followed by the ratios of their times to a reference measured in
// the same run (of the means when repeated), so a figure means the same on any machine.
#include <benchmark/benchmark.h>

#include <iomanip>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred) {
        continue;
      }
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean") {
        times_[name] = run.GetAdjustedRealTime();
        withMean_.insert(name);
      } else if (run.run_type == Run::RT_Iteration && withMean_.count(name) == 0) {
        times_[name] = run.GetAdjustedRealTime();
      }
    }
  }

 protected:
  // "what / against: ratio", when both ran.
  void Ratio(const char* what, const std::string& name, const char* against,
             const std::string& reference) {
    const auto a = times_.find(name);
    const auto b = times_.find(reference);
    if (a != times_.end() && b != times_.end() && b->second > 0) {
      GetOutputStream() << what << " / " << against << ": " << std::fixed << std::setprecision(2)
                        << a->second / b->second << "\n";
    }
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> withMean_;  // repeated: the mean stands for the repetitions
};

// The benchmarks of the program, reported by `reporter`.
inline int RunBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
