#ifndef BENCH_SAMPLES_H_
#define BENCH_SAMPLES_H_

#include <algorithm>
#include <chrono>
#include <vector>

namespace brenvo_bench {

using Clock = std::chrono::steady_clock;

inline double NanosecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::nano>(to - from).count();
}

// Durations in nanoseconds. The median is the figure reported: one
// descheduled sample on a shared machine moves a mean, not a median.
class Samples {
 public:
  void Add(double nanoseconds) { values_.push_back(nanoseconds); }
  size_t size() const { return values_.size(); }

  double Median() const { return Quantile(0.5); }

  // The value below which the fraction `q` of the samples lie (nearest
  // rank; the middle two averaged for the median of an even count).
  double Quantile(double q) const {
    if (values_.empty()) return 0;
    std::vector<double> sorted = values_;
    std::sort(sorted.begin(), sorted.end());
    if (q == 0.5 && sorted.size() % 2 == 0) {
      const size_t upper = sorted.size() / 2;
      return (sorted[upper - 1] + sorted[upper]) / 2;
    }
    const size_t rank =
        static_cast<size_t>(q * static_cast<double>(sorted.size()));
    return sorted[std::min(rank, sorted.size() - 1)];
  }

 private:
  std::vector<double> values_;
};

// A subject measured against its floor, sample for sample in the same run.
struct Paired {
  Samples subject;
  Samples floor;

  double Ratio() const {
    const double below = floor.Median();
    return below > 0 ? subject.Median() / below : 0;
  }
};

}  // namespace brenvo_bench

#endif  // BENCH_SAMPLES_H_
