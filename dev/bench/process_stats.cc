#include "bench/process_stats.h"

#include <sys/resource.h>
#include <time.h>

#include <fstream>
#include <sstream>

namespace brenvo_bench {
namespace {

long StatusNumber(const std::string& field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = field + ":";
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::istringstream rest(line.substr(prefix.size()));
    long value = -1;
    rest >> value;
    return value;
  }
  return -1;
}

}  // namespace

long StatusKib(const std::string& field) { return StatusNumber(field); }

long ThreadCount() { return StatusNumber("Threads"); }

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

ThreadUsage CurrentThreadUsage() {
  ThreadUsage usage;
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  usage.cpu_ns =
      static_cast<double>(cpu.tv_sec) * 1e9 + static_cast<double>(cpu.tv_nsec);
  rusage counts{};
  getrusage(RUSAGE_THREAD, &counts);
  usage.voluntary_switches = counts.ru_nvcsw;
  usage.involuntary_switches = counts.ru_nivcsw;
  return usage;
}

}  // namespace brenvo_bench
