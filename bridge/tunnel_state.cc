#include "bridge/tunnel_state.h"

#include <condition_variable>
#include <mutex>

#include "bridge/sync_point.h"

namespace brenvo {
namespace {

// Guards nothing but the wake-up: a store made under it cannot slip between
// a waiter's test and its sleep. The state itself is read without it.
struct SettledSignal {
  std::mutex mutex;
  std::condition_variable changed;
};

SettledSignal& Signal() {
  static SettledSignal signal;
  return signal;
}

constexpr uint64_t kPhaseMask = 0x7;
constexpr uint64_t kProxyBit = 0x8;
constexpr uint64_t kOffPendingBit = 0x10;
constexpr int kShutdownsShift = 5;
constexpr uint64_t kShutdownsMask = uint64_t{0x7ff} << kShutdownsShift;
constexpr int kExitsShift = 16;
constexpr uint64_t kExitsMask = uint64_t{0xffff} << kExitsShift;
constexpr int kGenerationShift = 32;

// Moves the word by `change` in one compare-exchange per try.
template <typename Change>
void ChangeUntilDone(Change change) {
  SwitchState seen = LoadSwitchState();
  while (!ChangeSwitchState(seen, change(seen))) {
  }
}

}  // namespace

SwitchState SwitchState::Decode(uint64_t word) {
  SwitchState state;
  state.phase = static_cast<Phase>(word & kPhaseMask);
  state.proxy = (word & kProxyBit) != 0;
  state.off_pending = (word & kOffPendingBit) != 0;
  state.shutdowns =
      static_cast<uint16_t>((word & kShutdownsMask) >> kShutdownsShift);
  state.exits = static_cast<uint16_t>((word & kExitsMask) >> kExitsShift);
  state.generation = static_cast<uint32_t>(word >> kGenerationShift);
  return state;
}

uint64_t SwitchState::Encode() const {
  return static_cast<uint64_t>(phase) | (proxy ? kProxyBit : 0) |
         (off_pending ? kOffPendingBit : 0) |
         ((static_cast<uint64_t>(shutdowns) << kShutdownsShift) &
          kShutdownsMask) |
         (static_cast<uint64_t>(exits) << kExitsShift) |
         (static_cast<uint64_t>(generation) << kGenerationShift);
}

bool SwitchState::Settled(uint32_t of_generation) const {
  if (generation != of_generation) return true;
  // kSwitchingOff is not settled, so a waiter sleeps on while a switch-on is being undone, until
  // the phase reads kOff.
  return phase == kOff || phase == kOn;
}

TunnelStateRecord& TunnelState() {
  static TunnelStateRecord state;
  return state;
}

SwitchState LoadSwitchState() {
  return SwitchState::Decode(TunnelState().switch_state.load());
}

bool ChangeSwitchState(SwitchState& expected, const SwitchState& wanted) {
  BRENVO_SYNC_POINT("switch.change", sync::kSwitch);
  uint64_t word = expected.Encode();
  SettledSignal& signal = Signal();
  bool changed = false;
  {
    std::lock_guard<std::mutex> lock(signal.mutex);
    changed = TunnelState().switch_state.compare_exchange_strong(
        word, wanted.Encode());
  }
  if (changed) {
    signal.changed.notify_all();
  } else {
    expected = SwitchState::Decode(word);
  }
  return changed;
}

void StoreSwitchState(const SwitchState& state) {
  ChangeUntilDone([&state](SwitchState seen) {
    SwitchState moved = state;
    moved.exits = seen.exits;
    moved.shutdowns = seen.shutdowns;
    return moved;
  });
}

// A shutdown's own op_tunnel_exit counts once: the thread's outer hold.
thread_local int exits_held_here = 0;

ExitUnderWay::ExitUnderWay(Kind kind) : kind_(kind) {
  if (exits_held_here++ > 0) return;
  BRENVO_SYNC_POINT("switch.exit_begins", sync::kSwitch);
  ChangeUntilDone([this](SwitchState seen) {
    ++seen.exits;
    if (kind_ == kShutdown) ++seen.shutdowns;
    return seen;
  });
}

ExitUnderWay::~ExitUnderWay() {
  if (--exits_held_here > 0) return;
  ChangeUntilDone([this](SwitchState seen) {
    --seen.exits;
    if (kind_ == kShutdown) --seen.shutdowns;
    return seen;
  });
}

SwitchState AwaitSettled(const sync::Point& point, uint32_t generation,
                         std::optional<std::chrono::nanoseconds> limit) {
  SettledSignal& signal = Signal();
  std::unique_lock<std::mutex> lock(signal.mutex);
  const auto settled = [generation] {
    return LoadSwitchState().Settled(generation);
  };
  if (limit) {
    sync::AwaitFor(point, lock, signal.changed, *limit, settled);
  } else {
    sync::Await(point, lock, signal.changed, settled);
  }
  return LoadSwitchState();
}

bool EngineInitialised() { return TunnelState().init.load() == kInitDone; }

// The steady clock does not jump when the system time is set, so a stored deadline stays
// comparable with a later reading.
int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace brenvo
