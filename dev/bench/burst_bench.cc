// A burst of 10,000 overlapping calls of mixed rows against the demo engine:
// the time until the last answer, the longest single stretch the main thread
// spent in the handler and in one run of the reply queue, the peak of
// resident memory, and resident memory after the burst against before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/bench_host.h"
#include "bench/process_stats.h"
#include "bridge/main_thread_queue.h"
#include "bridge/vpn_channel.h"
#include "bridge/worker.h"

namespace brenvo_bench {
namespace {

using flutter::EncodableMap;
using flutter::EncodableValue;

constexpr int kBurstCalls = 10000;
constexpr int kWarmUpCalls = 1000;
constexpr std::chrono::seconds kBurstLimit{120};

// Every kind of row: inline answers, workers with and without payloads,
// switching, options, a repeated "access" (which shuts the engine down) and
// names outside the table. "init" was answered before the burst, so here it
// is refused at once.
// Held by pointer: a method call cannot be copied or moved.
std::vector<std::unique_ptr<flutter::MethodCall<EncodableValue>>> MixedCalls() {
  std::vector<std::unique_ptr<flutter::MethodCall<EncodableValue>>> calls;
  auto add = [&](const char* method,
                 EncodableValue arguments = EncodableValue()) {
    calls.push_back(std::make_unique<flutter::MethodCall<EncodableValue>>(
        method, std::make_unique<EncodableValue>(std::move(arguments))));
  };
  add("get_status");
  add("on",
      TextMap({{"useProxy", ""}, {"tlsMode", "auto"}, {"dnsMode", "doh"}}));
  add("get_device_id");
  add("set_hive", SetHiveArguments());
  add("tunnel_property", TextMap({{"key", "state"}}));
  add("off");
  add("get_tunnel_version");
  add("set_token", TextMap({{"token", "t-0123456789"}, {"uid", "42"}}));
  add("detect_vm", TextMap({{"fields", "cpu,bios"}}));
  add("set_cidr_rules", TextMap({{"cidrRules", "10.0.0.0/8,192.168.0.0/16"}}));
  add("install_driver");
  add("set_rules", TextMap({{"rules", "example.org"}}));
  add("repair_network");
  add("uninstall_driver");
  add("op_uninstall_driver");
  add("is_auto_start_enabled", TextMap({{"taskName", "Brenvo"}}));
  add("set_auto_start", TextMap({{"enable", "1"}}));
  add("tunnel_exit");
  add("init");
  add("access");
  return calls;
}

// Some engine calls take a while, as real ones do, so that the burst's
// workers are alive at the same time rather than one after another.
class SlowEngineCalls {
 public:
  SlowEngineCalls() {
    for (const auto& delay : kDelays) setenv(delay.first, delay.second, 1);
  }
  ~SlowEngineCalls() {
    for (const auto& delay : kDelays) unsetenv(delay.first);
  }
  SlowEngineCalls(const SlowEngineCalls&) = delete;
  SlowEngineCalls& operator=(const SlowEngineCalls&) = delete;

 private:
  static constexpr std::pair<const char*, const char*> kDelays[] = {
      {"BRENVO_ENGINE_DELAY_op_repair_network", "20"},
      {"BRENVO_ENGINE_DELAY_op_install_driver", "10"},
      {"BRENVO_ENGINE_DELAY_op_detect_vm", "5"}};
};

// The main thread's time in the handler, call by call, and what the longest
// call did with it.
struct HandlerTimes {
  Samples wall;
  double longest_wall_ns = 0;
  double longest_cpu_ns = 0;  // of the call with the longest wall time
  long longest_switches = 0;  // voluntary + involuntary, of that call
  double most_cpu_ns = 0;     // the most CPU time any one call took
  std::string longest_method;

  void Add(const std::string& method, double wall_ns, const ThreadUsage& before,
           const ThreadUsage& after) {
    wall.Add(wall_ns);
    const double cpu = after.cpu_ns - before.cpu_ns;
    most_cpu_ns = std::max(most_cpu_ns, cpu);
    if (wall_ns <= longest_wall_ns) return;
    longest_wall_ns = wall_ns;
    longest_method = method;
    longest_cpu_ns = cpu;
    longest_switches = after.voluntary_switches - before.voluntary_switches +
                       after.involuntary_switches - before.involuntary_switches;
  }
};

// Every tenth call the main thread also starts and detaches a bare thread:
// the floor of the handler's longest stretch, taken in the same conditions.
constexpr int kBareThreadEvery = 10;

double TimeBareThreadStart() {
  const Clock::time_point start = Clock::now();
  std::thread([] {}).detach();
  return NanosecondsBetween(start, Clock::now());
}

struct BurstOutcome {
  long answered_once = 0;
  long unanswered = 0;
  long answered_twice = 0;
  double last_answer_ns = 0;
  HandlerTimes handler;
  Samples bare_thread_starts;
  double longest_reply_run_ns = 0;
  long peak_threads = 0;
};

void AwaitWorkers() {
  const Clock::time_point limit = Clock::now() + kBurstLimit;
  while (brenvo::RunningWorkers() > 0 && Clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Sends `count` calls, one loop turn each, so that answers that arrive
// meanwhile are delivered between them, as between the interface's
// messages; then runs the loop until every call is answered.
BurstOutcome RunBurst(BenchHost& host, int count) {
  const std::vector<std::unique_ptr<flutter::MethodCall<EncodableValue>>> mix =
      MixedCalls();
  std::vector<std::shared_ptr<AnswerSlot>> slots;
  slots.reserve(static_cast<size_t>(count));
  auto total = std::make_shared<std::atomic<long>>(0);
  BurstOutcome outcome;
  host.ResetLongestReplyRun();

  const Clock::time_point start = Clock::now();
  std::function<void()> send_next = [&] {
    const size_t n = slots.size();
    slots.push_back(std::make_shared<AnswerSlot>());
    auto result = std::make_unique<SlotResult>(slots.back(), total);
    const ThreadUsage before = CurrentThreadUsage();
    const Clock::time_point entry = Clock::now();
    const flutter::MethodCall<EncodableValue>& call = *mix[n % mix.size()];
    brenvo::VpnChannel(call, std::move(result));
    const double took = NanosecondsBetween(entry, Clock::now());
    outcome.handler.Add(call.method_name(), took, before, CurrentThreadUsage());
    if (n % kBareThreadEvery == kBareThreadEvery / 2) {
      outcome.bare_thread_starts.Add(TimeBareThreadStart());
    }
    if (n % 50 == 0) {
      outcome.peak_threads = std::max(outcome.peak_threads, ThreadCount());
    }
    if (slots.size() < static_cast<size_t>(count)) {
      host.loop().PostTask(send_next);
    }
  };
  host.loop().PostTask(send_next);
  host.loop().RunUntil([&] { return total->load() >= count; }, kBurstLimit);
  // Once every worker has ended, what they left queued is delivered: a
  // second answer to any call has reached its slot by then.
  AwaitWorkers();
  brenvo::MainThreadQueue::RunPending();

  for (const auto& slot : slots) {
    const int answers = slot->count.load();
    if (answers == 0) ++outcome.unanswered;
    if (answers == 1) ++outcome.answered_once;
    if (answers > 1) ++outcome.answered_twice;
    if (answers > 0) {
      outcome.last_answer_ns =
          std::max(outcome.last_answer_ns, NanosecondsBetween(start, slot->at));
    }
  }
  outcome.unanswered += count - static_cast<long>(slots.size());
  outcome.longest_reply_run_ns = host.LongestReplyRunNanoseconds();
  return outcome;
}

// Detached workers end on their own after answering; memory is read once
// they have.
void AwaitThreads(long count) {
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
  while (ThreadCount() > count && Clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Resident memory in KiB around the measured burst.
struct MemoryFigures {
  long start = 0;   // before the warm-up
  long before = 0;  // after the warm-up, just before the burst
  long peak = 0;    // the burst's peak
  long after = 0;   // once the burst's threads have ended
};

double MiB(long kib) { return static_cast<double>(kib) / 1024.0; }

void Report(benchmark::State& state, const BurstOutcome& outcome,
            const MemoryFigures& memory) {
  auto& counters = state.counters;
  counters["calls"] = kBurstCalls;
  counters["answered_once"] = static_cast<double>(outcome.answered_once);
  counters["unanswered"] = static_cast<double>(outcome.unanswered);
  counters["answered_twice"] = static_cast<double>(outcome.answered_twice);
  counters["last_answer_ms"] = outcome.last_answer_ns * 1e-6;

  const HandlerTimes& handler = outcome.handler;
  counters["handler_median_us"] = handler.wall.Median() * 1e-3;
  counters["handler_p999_us"] = handler.wall.Quantile(0.999) * 1e-3;
  counters["longest_handler_us"] = handler.longest_wall_ns * 1e-3;
  counters["longest_handler_cpu_us"] = handler.longest_cpu_ns * 1e-3;
  counters["longest_handler_switches"] =
      static_cast<double>(handler.longest_switches);
  counters["most_handler_cpu_us"] = handler.most_cpu_ns * 1e-3;
  state.SetLabel("longest handler call: " + handler.longest_method);
  const Samples& bare = outcome.bare_thread_starts;
  counters["bare_thread_median_us"] = bare.Median() * 1e-3;
  counters["bare_thread_p999_us"] = bare.Quantile(0.999) * 1e-3;
  counters["bare_thread_longest_us"] = bare.Quantile(1.0) * 1e-3;
  counters["longest_reply_run_us"] = outcome.longest_reply_run_ns * 1e-3;
  counters["peak_threads"] = static_cast<double>(outcome.peak_threads);

  counters["rss_start_MiB"] = MiB(memory.start);
  counters["rss_before_MiB"] = MiB(memory.before);
  counters["peak_rss_MiB"] = MiB(memory.peak);
  counters["rss_after_MiB"] = MiB(memory.after);
  counters["rss_growth_KiB"] =
      static_cast<double>(memory.after - memory.before);
}

void BM_Burst(benchmark::State& state) {
  BenchHost& host = BenchHost::Get();
  SlowEngineCalls slow;
  const long threads = ThreadCount();
  MemoryFigures memory;
  memory.start = StatusKib("VmRSS");
  for (auto _ : state) {
    // The first threads of a process create what the C library keeps for
    // every later one (per-thread allocator arenas, a stack cache); the
    // warm-up pays for that, so the burst shows only what a burst keeps.
    RunBurst(host, kWarmUpCalls);
    AwaitThreads(threads);
    memory.before = StatusKib("VmRSS");
    ResetPeakResident();

    const BurstOutcome outcome = RunBurst(host, kBurstCalls);
    AwaitThreads(threads);
    memory.peak = StatusKib("VmHWM");
    memory.after = StatusKib("VmRSS");

    state.SetIterationTime(outcome.last_answer_ns * 1e-9);
    Report(state, outcome, memory);
  }
}

BENCHMARK(BM_Burst)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace brenvo_bench
