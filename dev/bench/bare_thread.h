#ifndef BENCH_BARE_THREAD_H_
#define BENCH_BARE_THREAD_H_

#include <atomic>
#include <thread>

#include "bench/samples.h"

namespace brenvo_bench {

// The floor of a worker row: starting and detaching a thread with an empty
// body. Returns the time the starting thread spent; waits until the thread
// has run, so that the next sample starts from the same state.
inline double TimeBareThreadStart() {
  std::atomic<bool> done{false};
  const Clock::time_point start = Clock::now();
  std::thread([&done] { done.store(true); }).detach();
  const double took = NanosecondsBetween(start, Clock::now());
  while (!done.load()) std::this_thread::yield();
  return took;
}

}  // namespace brenvo_bench

#endif  // BENCH_BARE_THREAD_H_
