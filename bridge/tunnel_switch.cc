#include "bridge/tunnel_switch.h"

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "bridge/arguments.h"
#include "bridge/engine_library.h"
#include "bridge/engine_shutdown.h"
#include "bridge/off_entry.h"
#include "bridge/option_cache.h"
#include "bridge/sync_point.h"
#include "bridge/tunnel_options.h"
#include "bridge/tunnel_state.h"
#include "bridge/worker.h"

namespace brenvo {
namespace {

const char kSymbolNotFound[] = "symbol_not_found";
const char kOnSymbolsMessage[] = "Failed to lookup tunnel on symbols";
const char kOffSymbolsMessage[] = "Failed to lookup tunnel off symbols";
const char kExitingCode[] = "tunnel_exiting";
const char kExitingMessage[] = "The tunnel engine is exiting";

struct OnRequest {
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
  BRENVO_SYNC_POINT("switch.take_settling", sync::kInit);
  const int64_t deadline = TunnelState().init_settle_deadline.exchange(0);
  const int64_t now = MonotonicNanoseconds();
  if (deadline > 0 && now < deadline) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - now));
  }
}

// Moves the claim of `generation` from `from` to what `next` makes of it;
// false when it is no longer that worker's (the exit cancelled it, or a
// crash guard took the state).
template <typename Next>
bool MoveClaim(uint32_t generation, SwitchState::Phase from, Next next) {
  SwitchState seen = LoadSwitchState();
  while (seen.generation == generation && seen.phase == from) {
    const SwitchState wanted = next(seen);
    if (ChangeSwitchState(seen, wanted)) return true;
  }
  return false;
}

SwitchState Phased(SwitchState state, SwitchState::Phase phase) {
  state.phase = phase;
  state.off_pending = false;
  return state;
}

// The caller has won `claim` (kSwitchingOff): switches its mode off and
// hands the state back as off, unless a crash guard took it meanwhile.
void SwitchOffClaimed(SwitchState claim, VoidFn off) {
  BRENVO_SYNC_POINT("switch.call_off", sync::kEngine);
  off();
  BRENVO_SYNC_POINT("switch.off_returned", sync::kSwitch | sync::kEngine);
  MoveClaim(claim.generation, SwitchState::kSwitchingOff,
            [](SwitchState seen) { return Phased(seen, SwitchState::kOff); });
}

// Claims the switch-off of a mode that is on; false when the state moved
// meanwhile (`seen` then holds what it moved to).
bool ClaimSwitchOff(SwitchState& seen, VoidFn off) {
  SwitchState claim = seen;
  claim.phase = SwitchState::kSwitchingOff;
  if (!ChangeSwitchState(seen, claim)) return false;
  SwitchOffClaimed(claim, off);
  return true;
}

// After the engine's switch-on: on, or, when an "off" or the exit met it,
// switched off again at once by this worker.
void FinishSwitchOn(uint32_t generation, bool came_on, bool proxy) {
  const VoidFn off = OffEntry(proxy);
  std::optional<SwitchState> switch_off;
  MoveClaim(generation, SwitchState::kEngaged, [&](SwitchState seen) {
    switch_off.reset();
    if (!came_on) return Phased(seen, SwitchState::kOff);
    if (!seen.off_pending || off == nullptr) {
      return Phased(seen, SwitchState::kOn);
    }
    switch_off = Phased(seen, SwitchState::kSwitchingOff);
    return *switch_off;
  });
  if (switch_off) SwitchOffClaimed(*switch_off, off);
}

void ReplyOnCancelled(const EngineReply& reply) {
  ReplyError(reply, "tunnel_shut_down",
             "The tunnel was shut down before it switched on");
}

void ReplyOnExiting(const EngineReply& reply) {
  ReplyError(reply, kExitingCode, kExitingMessage);
}

void TunnelOnWork(const EngineReply& reply, const OnRequest& request,
                  const SwitchState claim) {
  OptionCache::SendChanges(
      {{"TLSMode", request.tls_mode}, {"DNSMode", request.dns_mode}},
      SendOption);
  for (std::string& piece : CidrPieces(OptionCache::CidrRulesText())) {
    SendOption({"CIDRRules", std::move(piece)});
  }
  WaitOutInitSettling();

  BRENVO_SYNC_POINT("switch.engage", sync::kSwitch);
  const VoidFn proxy_on = Entry(Engine().proxy_on);
  if (claim.proxy && proxy_on == nullptr) {
    MoveClaim(claim.generation, SwitchState::kSwitchingOn,
              [](SwitchState seen) { return Phased(seen, SwitchState::kOff); });
    ReplyError(reply, kSymbolNotFound, kOnSymbolsMessage);
    return;
  }
  // A shutdown may have cancelled the claim, or the engine be told to exit
  // now (by a shutdown, or by the interface's "tunnel_exit" alone): then the
  // engine is not asked.
  bool engaged = false;
  bool shut_down = false;
  const auto engage = [&engaged, &shut_down](SwitchState seen) {
    engaged = seen.exits == 0;
    shut_down = seen.shutdowns != 0;
    if (!engaged) return Phased(seen, SwitchState::kOff);
    seen.phase = SwitchState::kEngaged;  // the mark stays
    return seen;
  };
  const bool moved =
      MoveClaim(claim.generation, SwitchState::kSwitchingOn, engage);
  if (!moved || shut_down) {
    ReplyOnCancelled(reply);
    return;
  }
  if (!engaged) {
    ReplyOnExiting(reply);
    return;
  }
  BRENVO_SYNC_POINT("switch.call_on", sync::kEngine);
  int32_t status = 0;
  if (claim.proxy) {
    proxy_on();
  } else {
    status = Entry(Engine().tunnel_on)();
  }
  BRENVO_SYNC_POINT("switch.on_returned", sync::kSwitch | sync::kEngine);
  FinishSwitchOn(claim.generation, status == 0, claim.proxy);
  ReplySuccess(reply, flutter::EncodableValue(status));
}

void ReplyOutcome(const EngineReply& reply, const EngineOutcome& outcome) {
  if (outcome.code.empty()) {
    ReplySuccess(reply);
  } else {
    ReplyError(reply, outcome.code, outcome.message);
  }
}

EngineOutcome AlreadyOff() {
  return {"already_tunnel_off", "Already tunnel off"};
}

// An "off" that meets a switch-on takes effect after it: the switch-on's
// worker switches its mode off again, and this waits for it. Nothing when
// the state moved before the mark went in.
std::optional<EngineOutcome> OffAfterSwitchOn(SwitchState& seen) {
  if (seen.off_pending) return AlreadyOff();  // an "off" already waits
  SwitchState pending = seen;
  pending.off_pending = true;
  if (!ChangeSwitchState(seen, pending)) return std::nullopt;
  const SwitchState settled = AwaitSettled(
      BRENVO_SYNC_POINT_AT("switch.await_switch_on", sync::kSwitch),
      pending.generation, std::nullopt);
  if (settled.generation == pending.generation &&
      settled.phase == SwitchState::kOn) {
    return EngineOutcome{kSymbolNotFound, kOffSymbolsMessage};
  }
  return EngineOutcome{};
}

}  // namespace

EngineOutcome TunnelOff() {
  BRENVO_SYNC_POINT("switch.off", sync::kSwitch);
  SwitchState seen = LoadSwitchState();
  for (;;) {
    switch (seen.phase) {
      case SwitchState::kOff:
      case SwitchState::kSwitchingOff:  // an "off" in flight counts as done
        return AlreadyOff();
      case SwitchState::kSwitchingOn:
      case SwitchState::kEngaged:
        if (std::optional<EngineOutcome> outcome = OffAfterSwitchOn(seen)) {
          return *outcome;
        }
        break;
      case SwitchState::kOn: {
        const VoidFn off = OffEntry(seen.proxy);
        if (off == nullptr) return {kSymbolNotFound, kOffSymbolsMessage};
        if (ClaimSwitchOff(seen, off)) return {};
        break;
      }
    }
  }
}

void SwitchOffForExit() {
  BRENVO_SYNC_POINT("switch.exit", sync::kSwitch);
  SwitchState seen = LoadSwitchState();
  for (;;) {
    switch (seen.phase) {
      case SwitchState::kOff:
        return;
      case SwitchState::kSwitchingOn:
        // Not in the engine yet: it never gets there.
        if (ChangeSwitchState(seen, Phased(seen, SwitchState::kOff))) return;
        break;
      case SwitchState::kEngaged:
        // Inside the engine: let return, its worker switches it off again.
        if (!seen.off_pending) {
          SwitchState pending = seen;
          pending.off_pending = true;
          if (!ChangeSwitchState(seen, pending)) break;
        }
        AwaitSettled(BRENVO_SYNC_POINT_AT("switch.exit_await", sync::kSwitch),
                     seen.generation, kExitSwitchWait);
        return;
      case SwitchState::kSwitchingOff:
        // An "off" inside the engine is let return before the engine is told
        // to exit; the off entry is called once.
        AwaitSettled(BRENVO_SYNC_POINT_AT("switch.exit_await", sync::kSwitch),
                     seen.generation, kExitSwitchWait);
        return;
      case SwitchState::kOn: {
        const VoidFn off = OffEntry(seen.proxy);
        if (off == nullptr || ClaimSwitchOff(seen, off)) return;
        break;
      }
    }
  }
}

EngineOutcome TunnelExit() {
  const VoidFn exit_engine = Entry(Engine().tunnel_exit);
  if (exit_engine == nullptr) {
    return {kSymbolNotFound, "Failed to lookup TunnelExit symbol"};
  }
  const ExitUnderWay exiting(ExitUnderWay::kEngineExit);
  BRENVO_SYNC_POINT("switch.call_exit", sync::kEngine);
  exit_engine();
  BRENVO_SYNC_POINT("switch.exit_returned", sync::kSwitch | sync::kEngine);
  return {};
}

void TunnelOnMethod(const flutter::EncodableMap& arguments,
                    const EngineReply& reply) {
  SwitchState seen = LoadSwitchState();
  SwitchState claim;
  do {
    // A switch-on or -off in flight counts as on: two switch-ons would both
    // reach the engine, and one "off" would switch only one mode off.
    if (seen.phase != SwitchState::kOff) {
      reply->Error("already_tunnel_on", "Already tunnel on");
      return;
    }
    // The engine is being told to exit: a switch-on now would reach an
    // engine on its way out.
    if (seen.exits != 0) {
      reply->Error(kExitingCode, kExitingMessage);
      return;
    }
    if (Entry(Engine().tunnel_option) == nullptr) {
      reply->Error(kSymbolNotFound, kOnSymbolsMessage);
      return;
    }
    claim.phase = SwitchState::kSwitchingOn;
    claim.proxy = !GetStringArgument(arguments, "useProxy").empty() ||
                  Entry(Engine().tunnel_on) == nullptr;
    claim.generation = seen.generation + 1;
  } while (!ChangeSwitchState(seen, claim));

  OnRequest request{GetStringArgument(arguments, "tlsMode"),
                    GetStringArgument(arguments, "dnsMode")};
  if (!StartCallWorker(reply, [reply, on = std::move(request), claim] {
        TunnelOnWork(reply, on, claim);
      })) {
    MoveClaim(claim.generation, SwitchState::kSwitchingOn,
              [](SwitchState now) { return Phased(now, SwitchState::kOff); });
  }
}

void TunnelOffWork(const EngineReply& reply) {
  ReplyOutcome(reply, TunnelOff());
}

void TunnelExitWork(const EngineReply& reply) {
  ReplyOutcome(reply, TunnelExit());
}

}  // namespace brenvo
