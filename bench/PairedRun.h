// Paired measurement: a benchmark times its subject and its reference in turn, in the same
// process and the same run, and reports the ratio of their medians. On a shared, noisy machine
// both see the same drift, so the ratio holds where absolute times do not.
//
// Counters of each paired benchmark: ratio (subject median / reference median), target (the
// highest ratio we accept), ref_ms and subject_ms (the two medians), met (1 when ratio <= target).
// The benchmark's own time is the subject's (manual time). Every program ends with a summary
// table of its ratios against their targets.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t mid = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(mid), values.end());
  double upper = values[mid];
  if (values.size() % 2 != 0) return upper;
  double lower = *std::max_element(values.begin(), values.begin() + static_cast<long>(mid));
  return (lower + upper) / 2;
}

struct Outcome {
  double ratio = 0;
  double target = 0;
  double refMs = 0;
  double subjectMs = 0;
  std::string reference;
};

// The last outcome of each paired benchmark, by name, for the closing summary.
inline std::map<std::string, Outcome>& Outcomes() {
  static std::map<std::string, Outcome> outcomes;
  return outcomes;
}

inline double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// From the times of every pair (in seconds): the medians, their ratio against target, as the
// benchmark's counters and as name's row in the summary.
inline void Conclude(benchmark::State& state, const std::string& name, double target,
                     const std::string& referenceName, const std::vector<double>& refTimes,
                     const std::vector<double>& subjectTimes) {
  Outcome outcome;
  outcome.refMs = Median(refTimes) * 1e3;
  outcome.subjectMs = Median(subjectTimes) * 1e3;
  outcome.ratio = outcome.refMs > 0 ? outcome.subjectMs / outcome.refMs : 0;
  outcome.target = target;
  outcome.reference = referenceName;
  state.counters["ratio"] = outcome.ratio;
  state.counters["target"] = target;
  state.counters["ref_ms"] = outcome.refMs;
  state.counters["subject_ms"] = outcome.subjectMs;
  state.counters["met"] = target > 0 && outcome.ratio <= target ? 1 : 0;
  Outcomes()[name] = outcome;
}

// Runs reference() and subject() once per iteration, under name in the summary, alternating which
// goes first so that neither always finds the caches warmed by the other, and sets the counters. A
// benchmark that has something else to report adds its own counters after this returns. idle() runs
// untimed after each pair (to let the event loop catch up, say).
template <typename Reference, typename Subject, typename Idle>
void Paired(benchmark::State& state, const std::string& name, double target,
            const char* referenceName, Reference&& reference, Subject&& subject, Idle&& idle) {
  std::vector<double> refTimes, subjectTimes;
  bool referenceFirst = true;
  for (auto _ : state) {
    using Clock = std::chrono::steady_clock;
    double refTime, subjectTime;
    if (referenceFirst) {
      auto t0 = Clock::now();
      reference();
      auto t1 = Clock::now();
      subject();
      auto t2 = Clock::now();
      refTime = Seconds(t1 - t0);
      subjectTime = Seconds(t2 - t1);
    } else {
      auto t0 = Clock::now();
      subject();
      auto t1 = Clock::now();
      reference();
      auto t2 = Clock::now();
      subjectTime = Seconds(t1 - t0);
      refTime = Seconds(t2 - t1);
    }
    referenceFirst = !referenceFirst;
    refTimes.push_back(refTime);
    subjectTimes.push_back(subjectTime);
    state.SetIterationTime(subjectTime);
    idle();
  }
  Conclude(state, name, target, referenceName, refTimes, subjectTimes);
}

template <typename Reference, typename Subject>
void Paired(benchmark::State& state, const std::string& name, double target,
            const char* referenceName, Reference&& reference, Subject&& subject) {
  Paired(state, name, target, referenceName, reference, subject, [] {});
}

// A figure that is not a time ratio but has a target all the same (a file size, say).
inline void Record(const std::string& name, double ratio, double target,
                   const std::string& reference) {
  Outcome outcome;
  outcome.ratio = ratio;
  outcome.target = target;
  outcome.reference = reference;
  Outcomes()[name] = outcome;
}

// Prints the closing summary; returns the number of targets missed.
inline int PrintSummary() {
  int missed = 0;
  std::printf("\n%-52s %8s %8s %10s %10s  %s\n", "measurement", "ratio", "target", "ref_ms",
              "subj_ms", "verdict (reference)");
  for (const auto& [name, o] : Outcomes()) {
    const bool hasTarget = o.target > 0;
    const bool met = hasTarget && o.ratio <= o.target;
    if (hasTarget && !met) ++missed;
    std::printf("%-52s %8.3f %8.3f %10.3f %10.3f  %s (%s)\n", name.c_str(), o.ratio, o.target,
                o.refMs, o.subjectMs,
                !hasTarget ? "info"
                : met      ? "met"
                           : "MISSED",
                o.reference.c_str());
  }
  std::printf("%s\n", missed == 0 ? "every target met" : "some targets missed");
  return missed;
}

// A paired program's run: the benchmarks its command line selects, then the summary.
inline void RunAndSummarise(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
}

}  // namespace bench
