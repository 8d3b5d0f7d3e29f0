#include "bench/bench_host.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "bridge/tunnel_state.h"
#include "bridge/vpn_channel.h"

namespace brenvo_bench {
namespace {

constexpr std::chrono::seconds kAnswerLimit{30};

void Fail(const char* what) {
  std::fprintf(stderr, "benchmark host: %s\n", what);
  std::exit(1);
}

}  // namespace

BenchHost& BenchHost::Get() {
  static BenchHost host;
  return host;
}

BenchHost::BenchHost() {
  brenvo::MainThreadQueue::SetTargetWindow(
      static_cast<platform::NativeWindow*>(&loop_));
  if (!Await(*Send("access"))) Fail("\"access\" was not answered");
  if (!Await(*Send("init"))) Fail("\"init\" was not answered");
  // "init" arms a settling wait for the first "on"; the benchmarks measure
  // the bridge, not that wait.
  brenvo::TunnelState().init_settle_deadline = 0;
}

void BenchHost::RunReplies() {
  const Clock::time_point start = Clock::now();
  brenvo::MainThreadQueue::RunPending();
  const double took = NanosecondsBetween(start, Clock::now());
  if (took > longest_reply_run_) longest_reply_run_ = took;
}

bool BenchHost::Await(const AnswerSlot& slot) {
  return loop_.RunUntil([&] { return slot.count.load() > 0; }, kAnswerLimit);
}

std::shared_ptr<AnswerSlot> BenchHost::Send(
    const flutter::MethodCall<flutter::EncodableValue>& call) {
  auto slot = std::make_shared<AnswerSlot>();
  brenvo::VpnChannel(call, std::make_unique<SlotResult>(slot));
  return slot;
}

std::shared_ptr<AnswerSlot> BenchHost::Send(const std::string& method,
                                            flutter::EncodableValue arguments) {
  return Send(MakeCall(method, std::move(arguments)));
}

flutter::MethodCall<flutter::EncodableValue> MakeCall(
    const std::string& method, flutter::EncodableValue arguments) {
  return flutter::MethodCall<flutter::EncodableValue>(
      method, std::make_unique<flutter::EncodableValue>(std::move(arguments)));
}

flutter::EncodableValue TextMap(
    std::initializer_list<std::pair<const char*, const char*>> pairs) {
  flutter::EncodableMap map;
  for (const auto& [key, value] : pairs) {
    map[flutter::EncodableValue(key)] = flutter::EncodableValue(value);
  }
  return flutter::EncodableValue(std::move(map));
}

flutter::EncodableValue SetHiveArguments() {
  return TextMap({{"ip", "203.0.113.17"},
                  {"port", "443"},
                  {"hive", "eu-west-2"},
                  {"dnsProtocol", "doh"},
                  {"uploadSpeedLimit", "0"},
                  {"downloadSpeedLimit", "0"},
                  {"ipv6Enable", "true"}});
}

}  // namespace brenvo_bench
