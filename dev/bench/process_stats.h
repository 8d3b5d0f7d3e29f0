#ifndef BENCH_PROCESS_STATS_H_
#define BENCH_PROCESS_STATS_H_

#include <string>

// What the kernel reports about this process and the calling thread.
namespace brenvo_bench {

// A field of /proc/self/status in KiB (VmRSS, VmHWM); -1 when absent.
long StatusKib(const std::string& field);
// Threads of the process, this one included.
long ThreadCount();
// Starts a new peak: VmHWM falls back to the current VmRSS.
void ResetPeakResident();

// The calling thread's CPU time and context switches so far: a stretch whose
// wall time far exceeds its CPU time was spent off the processor, preempted
// (involuntary switches) or blocked in the kernel (voluntary ones).
struct ThreadUsage {
  double cpu_ns = 0;
  long voluntary_switches = 0;
  long involuntary_switches = 0;
};
ThreadUsage CurrentThreadUsage();

}  // namespace brenvo_bench

#endif  // BENCH_PROCESS_STATS_H_
