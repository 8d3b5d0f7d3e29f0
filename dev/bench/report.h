#ifndef BENCH_REPORT_H_
#define BENCH_REPORT_H_

#include <benchmark/benchmark.h>

#include "bench/samples.h"

namespace brenvo_bench {

// The subject's median, its floor's median and their ratio, as counters of
// the benchmark's line.
inline void ReportPaired(benchmark::State& state, const Paired& paired) {
  state.counters["median_ns"] = paired.subject.Median();
  state.counters["floor_ns"] = paired.floor.Median();
  state.counters["ratio"] = paired.Ratio();
}

inline void ReportMedian(benchmark::State& state, const Samples& samples) {
  state.counters["median_ns"] = samples.Median();
}

// Every iteration of a paired benchmark measures both sides; the side that
// goes first alternates so that neither always finds the caches warm.
inline bool SubjectFirst(const benchmark::State& state) {
  return state.iterations() % 2 == 0;
}

}  // namespace brenvo_bench

#endif  // BENCH_REPORT_H_
