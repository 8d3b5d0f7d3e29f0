#ifndef BRIDGE_TUNNEL_STATE_H_
#define BRIDGE_TUNNEL_STATE_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "bridge/sync_point.h"

namespace brenvo {

// The switch state in one word, so that every decision reads it once and
// changes it in the same step (compare-exchange). A call that wins a
// transition owns the state until its worker moves it on with one store;
// nobody else writes a state it did not win.
struct SwitchState {
  enum Phase : uint8_t {
    kOff,
    kSwitchingOn,  // claimed by an "on"; its worker has not reached the engine
    kEngaged,      // that worker is inside op_tunnel_on / op_proxy_on
    kOn,
    kSwitchingOff,  // an off entry point is being called
  };
  Phase phase = kOff;
  bool proxy = false;        // the mode of the latest switch-on
  bool off_pending = false;  // an "off" or the exit met the switch-on
  // Shutdowns and op_tunnel_exit calls under way. While any runs, no
  // switch-on is claimed or enters the engine: it is being told to exit.
  uint16_t exits = 0;
  // How many of those are shutdowns, which also cancel switch-ons that have
  // not reached the engine (the interface's own "tunnel_exit" does not).
  uint16_t shutdowns = 0;
  // Each switch-on claims the next generation, so that a worker whose claim
  // was cancelled cannot mistake a later claim for its own.
  uint32_t generation = 0;

  static SwitchState Decode(uint64_t word);
  uint64_t Encode() const;
  // What "get_status" reports: a mode is on (and not yet switched off).
  bool SaysOn() const { return phase == kOn || phase == kSwitchingOff; }
  // No switching of `of_generation` is under way any more: it ended on or
  // off, or a later switch-on has been claimed since.
  bool Settled(uint32_t of_generation) const;
};

// The "init" claim: refused once anything but kInitNone.
enum InitClaim : int32_t { kInitNone, kInitRunning, kInitDone };

struct TunnelStateRecord {
  std::atomic<uint64_t> switch_state{0};
  std::atomic<int32_t> init{kInitNone};
  // Monotonic nanoseconds before which the next "on" waits; 0 for none.
  std::atomic<int64_t> init_settle_deadline{0};
};

TunnelStateRecord& TunnelState();

SwitchState LoadSwitchState();
// Compare-exchange of the whole word; `expected` is updated on failure.
bool ChangeSwitchState(SwitchState& expected, const SwitchState& wanted);
// For the owner of the current state only: moves it to `state`, keeping
// the exits under way (others change those at any time); waiters wake.
void StoreSwitchState(const SwitchState& state);

// Counts an exit under way for the life of the object, as a shutdown when
// asked; one held inside another on the same thread counts with it.
class ExitUnderWay {
 public:
  enum Kind { kEngineExit, kShutdown };
  explicit ExitUnderWay(Kind kind);
  ~ExitUnderWay();
  ExitUnderWay(const ExitUnderWay&) = delete;
  ExitUnderWay& operator=(const ExitUnderWay&) = delete;

 private:
  Kind kind_;
};

// Waits until the state is Settled for `generation`, at most `limit` when
// one is given, held at `point` in test builds; returns the state read
// last. Never on a worker that must move the state on itself.
SwitchState AwaitSettled(const sync::Point& point, uint32_t generation,
                         std::optional<std::chrono::nanoseconds> limit);

bool EngineInitialised();

// The monotonic clock in nanoseconds, as InitSettleDeadline counts.
int64_t MonotonicNanoseconds();

}  // namespace brenvo

#endif  // BRIDGE_TUNNEL_STATE_H_
