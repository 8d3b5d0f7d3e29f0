#include "bridge/tunnel_switch.h"

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "bridge/arguments.h"
#include "bridge/engine_library.h"
#include "bridge/option_cache.h"
#include "bridge/tunnel_options.h"
#include "bridge/tunnel_state.h"
#include "bridge/worker.h"

namespace brenvo {
namespace {

const char kSymbolNotFound[] = "symbol_not_found";
const char kOnSymbolsMessage[] = "Failed to lookup tunnel on symbols";

struct OnRequest {
  std::string use_proxy;
  std::string tls_mode;
  std::string dns_mode;
};

// The pieces between commas, untrimmed; empty pieces are skipped.
std::vector<std::string> CidrPieces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) pieces.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}

// Only the first "on" after an "init" waits, and only for what is left of
// the settling time.
void WaitOutInitSettling() {
  const int64_t deadline = TunnelState().init_settle_deadline.exchange(0);
  const int64_t now = MonotonicNanoseconds();
  if (deadline > 0 && now < deadline) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - now));
  }
}

// Switches the chosen mode on; nothing when the proxy entry is missing.
// `ProxyMode` changes only once the entry is known, because "off" picks its
// entry from it.
std::optional<int32_t> SwitchOn(bool proxy, IntFn tunnel_on) {
  TunnelStateRecord& state = TunnelState();
  if (proxy) {
    const VoidFn proxy_on = Entry(Engine().proxy_on);
    if (proxy_on == nullptr) return std::nullopt;
    state.proxy_mode = true;
    proxy_on();
    state.tunnel_state = kProxyOn;
    return 0;
  }
  state.proxy_mode = false;
  const int32_t status = tunnel_on();
  if (status == 0) state.tunnel_state = kTunnelOn;
  return status;
}

void TunnelOnWork(const EngineReply& reply, const OnRequest& request) {
  const IntFn tunnel_on = Entry(Engine().tunnel_on);
  const bool proxy = !request.use_proxy.empty() || tunnel_on == nullptr;

  OptionCache::SendChanges(
      {{"TLSMode", request.tls_mode}, {"DNSMode", request.dns_mode}},
      SendOption);
  for (std::string& piece : CidrPieces(OptionCache::CidrRulesText())) {
    SendOption({"CIDRRules", std::move(piece)});
  }
  WaitOutInitSettling();

  const std::optional<int32_t> status = SwitchOn(proxy, tunnel_on);
  // The mark goes before the answer, so that the interface's next "on"
  // cannot find it still set.
  SwitchOnEnded();
  if (status) {
    ReplySuccess(reply, flutter::EncodableValue(*status));
  } else {
    ReplyError(reply, kSymbolNotFound, kOnSymbolsMessage);
  }
}

void ReplyOutcome(const EngineReply& reply, const EngineOutcome& outcome) {
  if (outcome.code.empty()) {
    ReplySuccess(reply);
  } else {
    ReplyError(reply, outcome.code, outcome.message);
  }
}

}  // namespace

EngineOutcome TunnelOff() {
  TunnelStateRecord& state = TunnelState();
  const int32_t current = state.tunnel_state.load();
  if (current < 0) return {"already_tunnel_off", "Already tunnel off"};
  const bool proxy = current > 0 || state.proxy_mode.load();
  const VoidFn off = Entry(proxy ? Engine().proxy_off : Engine().tunnel_off);
  if (off == nullptr) {
    return {kSymbolNotFound, "Failed to lookup tunnel off symbols"};
  }
  off();
  state.tunnel_state = kTunnelOff;
  return {};
}

EngineOutcome TunnelExit() {
  const VoidFn exit = Entry(Engine().tunnel_exit);
  if (exit == nullptr) {
    return {kSymbolNotFound, "Failed to lookup TunnelExit symbol"};
  }
  exit();
  return {};
}

void TunnelOnMethod(const flutter::EncodableMap& arguments,
                    const EngineReply& reply) {
  TunnelStateRecord& state = TunnelState();
  // A switch-on still on its worker counts as on: two of them would both
  // reach the engine, and one "off" would switch only one mode off.
  if (state.tunnel_state.load() >= 0 || state.switching_on.load()) {
    reply->Error("already_tunnel_on", "Already tunnel on");
    return;
  }
  if (Entry(Engine().tunnel_option) == nullptr) {
    reply->Error(kSymbolNotFound, kOnSymbolsMessage);
    return;
  }
  OnRequest request{GetStringArgument(arguments, "useProxy"),
                    GetStringArgument(arguments, "tlsMode"),
                    GetStringArgument(arguments, "dnsMode")};
  state.switching_on = true;
  if (!StartCallWorker(reply, [reply, request = std::move(request)] {
        TunnelOnWork(reply, request);
      })) {
    SwitchOnEnded();
  }
}

void TunnelOffWork(const EngineReply& reply) {
  ReplyOutcome(reply, TunnelOff());
}

void TunnelExitWork(const EngineReply& reply) {
  ReplyOutcome(reply, TunnelExit());
}

}  // namespace brenvo
