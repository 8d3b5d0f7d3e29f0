// Main-thread time of one call, from the handler's entry to its return: a
// worker row against starting and detaching a bare thread, and the inline
// rows as absolute medians.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "bench/bare_thread.h"
#include "bench/bench_host.h"
#include "bench/report.h"
#include "bridge/engine_library.h"
#include "bridge/vpn_channel.h"
#include "testing/bridge_state_reset.h"

namespace brenvo_bench {
namespace {

using flutter::EncodableValue;

// Lets the thread that has just answered finish exiting, so that every
// sample starts a thread on a machine in the same state.
void LetThreadsExit() {
  std::this_thread::sleep_for(std::chrono::microseconds(50));
}

double TimeHandler(const flutter::MethodCall<flutter::EncodableValue>& call,
                   std::shared_ptr<AnswerSlot>* slot) {
  *slot = std::make_shared<AnswerSlot>();
  auto result = std::make_unique<SlotResult>(*slot);
  const Clock::time_point start = Clock::now();
  brenvo::VpnChannel(call, std::move(result));
  return NanosecondsBetween(start, Clock::now());
}

double TimeWorkerRow(BenchHost& host,
                     const flutter::MethodCall<flutter::EncodableValue>& call) {
  std::shared_ptr<AnswerSlot> slot;
  const double took = TimeHandler(call, &slot);
  if (!host.Await(*slot)) std::abort();
  LetThreadsExit();
  return took;
}

double TimeBareThread() {
  const double took = brenvo_bench::TimeBareThreadStart();
  LetThreadsExit();
  return took;
}

void BM_WorkerRow(benchmark::State& state, const char* method,
                  EncodableValue arguments) {
  BenchHost& host = BenchHost::Get();
  const flutter::MethodCall<flutter::EncodableValue> call =
      MakeCall(method, arguments);
  Paired paired;
  for (auto _ : state) {
    double subject;
    double floor;
    if (SubjectFirst(state)) {
      subject = TimeWorkerRow(host, call);
      floor = TimeBareThread();
    } else {
      floor = TimeBareThread();
      subject = TimeWorkerRow(host, call);
    }
    paired.subject.Add(subject);
    paired.floor.Add(floor);
    state.SetIterationTime(subject * 1e-9);
  }
  ReportPaired(state, paired);
}

void BM_InlineRow(benchmark::State& state, const char* method) {
  BenchHost::Get();
  const flutter::MethodCall<flutter::EncodableValue> call = MakeCall(method);
  Samples samples;
  for (auto _ : state) {
    std::shared_ptr<AnswerSlot> slot;
    const double took = TimeHandler(call, &slot);
    if (slot->count.load() != 1) std::abort();
    samples.Add(took);
    state.SetIterationTime(took * 1e-9);
  }
  ReportMedian(state, samples);
}

// A row whose entry point is not resolved: the engine record is emptied for
// the benchmark and filled again from the same library afterwards.
void BM_UnresolvedRow(benchmark::State& state, const char* method) {
  BenchHost::Get();
  void* const module = brenvo::Engine().module.load();
  brenvo::ResetEngineLibraryForTesting();
  BM_InlineRow(state, method);
  brenvo::PublishEngineLibrary(module);
}

// What every inline sample holds besides the handler: the two clock reads
// around it, with nothing between them.
void BM_EmptyInterval(benchmark::State& state) {
  Samples samples;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const double took = NanosecondsBetween(start, Clock::now());
    samples.Add(took);
    state.SetIterationTime(took * 1e-9);
  }
  ReportMedian(state, samples);
}

constexpr int kWorkerSamples = 2000;
constexpr int kInlineSamples = 200000;

BENCHMARK_CAPTURE(BM_WorkerRow, get_device_id, "get_device_id",
                  EncodableValue())
    ->Iterations(kWorkerSamples)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WorkerRow, tunnel_property, "tunnel_property",
                  TextMap({{"key", "state"}}))
    ->Iterations(kWorkerSamples)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_WorkerRow, set_hive, "set_hive", SetHiveArguments())
    ->Iterations(kWorkerSamples)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_InlineRow, get_status, "get_status")
    ->Iterations(kInlineSamples)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_InlineRow, name_outside_the_table, "uninstall_driver")
    ->Iterations(kInlineSamples)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_UnresolvedRow, install_driver_unresolved, "install_driver")
    ->Iterations(kInlineSamples)
    ->UseManualTime();
BENCHMARK(BM_EmptyInterval)->Iterations(kInlineSamples)->UseManualTime();

}  // namespace
}  // namespace brenvo_bench
