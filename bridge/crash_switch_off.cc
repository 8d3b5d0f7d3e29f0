#include "bridge/crash_switch_off.h"

#include <cstdint>

#include "bridge/off_entry.h"
#include "bridge/sync_point.h"
#include "bridge/tunnel_state.h"

namespace brenvo {
namespace {

// A switch-off of a later generation that nobody owns: "on" refuses it,
// "off" finds a switch-off in flight, and every worker of an earlier claim
// finds its claim gone.
SwitchState TakenOver(SwitchState seen) {
  seen.phase = SwitchState::kSwitchingOff;
  seen.off_pending = false;
  ++seen.generation;
  return seen;
}

}  // namespace

VoidFn TakeOverSwitchForCrash() {
  // Straight on the word, without ChangeSwitchState: the waiters' wake-up
  // lock may be held by the faulting thread, and the process ends soon.
  std::atomic<uint64_t>& word = TunnelState().switch_state;
  uint64_t found = word.load();
  BRENVO_SYNC_POINT("switch.crash_take", sync::kSwitch);
  while (!word.compare_exchange_weak(
      found, TakenOver(SwitchState::Decode(found)).Encode())) {
  }
  const SwitchState seen = SwitchState::Decode(found);
  switch (seen.phase) {
    case SwitchState::kOff:
    case SwitchState::kSwitchingOn:  // not in the engine: it never gets there
      return nullptr;
    case SwitchState::kEngaged:
    case SwitchState::kOn:
    case SwitchState::kSwitchingOff:  // that switch-off may be what crashed
      break;
  }
  return OffEntry(seen.proxy);
}

}  // namespace brenvo
