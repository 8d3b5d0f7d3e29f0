// The codec: encode and decode of a typical "set_hive" call and of a large
// string and byte list, each against memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <flutter/encodable_value.h>
#include <flutter/standard_message_codec.h>
#include <flutter/standard_method_codec.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/bench_host.h"
#include "bench/report.h"

namespace brenvo_bench {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kLarge = 1 << 20;

const flutter::StandardMethodCodec& Codec() {
  return flutter::StandardMethodCodec::GetInstance();
}

const flutter::StandardMessageCodec& MessageCodec() {
  return flutter::StandardMessageCodec::GetInstance();
}

// Each sample runs `batch` operations, then `batch` copies of the message's
// bytes into a buffer that is already mapped; both per operation.
void RunAgainstMemcpy(benchmark::State& state, const Bytes& message, int batch,
                      const std::function<void()>& operation) {
  Bytes target(message.size());
  Paired paired;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < batch; ++i) operation();
    const Clock::time_point middle = Clock::now();
    for (int i = 0; i < batch; ++i) {
      std::memcpy(target.data(), message.data(), message.size());
      benchmark::ClobberMemory();
    }
    const Clock::time_point end = Clock::now();
    const double subject = NanosecondsBetween(start, middle) / batch;
    paired.subject.Add(subject);
    paired.floor.Add(NanosecondsBetween(middle, end) / batch);
    state.SetIterationTime(subject * 1e-9);
  }
  ReportPaired(state, paired);
  state.counters["bytes"] = static_cast<double>(message.size());
}

void BM_EncodeSetHiveCall(benchmark::State& state) {
  const flutter::MethodCall<flutter::EncodableValue> call =
      MakeCall("set_hive", SetHiveArguments());
  const Bytes message = *Codec().EncodeMethodCall(call);
  RunAgainstMemcpy(state, message, 64, [&] {
    auto encoded = Codec().EncodeMethodCall(call);
    benchmark::DoNotOptimize(encoded->data());
  });
}

void BM_DecodeSetHiveCall(benchmark::State& state) {
  const Bytes message =
      *Codec().EncodeMethodCall(MakeCall("set_hive", SetHiveArguments()));
  RunAgainstMemcpy(state, message, 64, [&] {
    auto call = Codec().DecodeMethodCall(message.data(), message.size());
    if (!call) std::abort();
    benchmark::DoNotOptimize(call.get());
  });
}

flutter::EncodableValue LargeString() {
  return flutter::EncodableValue(std::string(kLarge, 'r'));
}

flutter::EncodableValue LargeByteList() {
  return flutter::EncodableValue(std::vector<uint8_t>(kLarge, 0xA5));
}

void BM_Encode(benchmark::State& state, flutter::EncodableValue (*make)()) {
  const flutter::EncodableValue value = make();
  const Bytes message = *MessageCodec().EncodeMessage(value);
  RunAgainstMemcpy(state, message, 1, [&] {
    auto encoded = MessageCodec().EncodeMessage(value);
    benchmark::DoNotOptimize(encoded->data());
  });
}

void BM_Decode(benchmark::State& state, flutter::EncodableValue (*make)()) {
  const Bytes message = *MessageCodec().EncodeMessage(make());
  RunAgainstMemcpy(state, message, 1, [&] {
    auto value = MessageCodec().DecodeMessage(message.data(), message.size());
    if (!value) std::abort();
    benchmark::DoNotOptimize(value.get());
  });
}

BENCHMARK(BM_EncodeSetHiveCall)->Iterations(20000)->UseManualTime();
BENCHMARK(BM_DecodeSetHiveCall)->Iterations(20000)->UseManualTime();
BENCHMARK_CAPTURE(BM_Encode, string_1MiB, LargeString)
    ->Iterations(2000)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Decode, string_1MiB, LargeString)
    ->Iterations(2000)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Encode, uint8_list_1MiB, LargeByteList)
    ->Iterations(2000)
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_Decode, uint8_list_1MiB, LargeByteList)
    ->Iterations(2000)
    ->UseManualTime();

}  // namespace
}  // namespace brenvo_bench
