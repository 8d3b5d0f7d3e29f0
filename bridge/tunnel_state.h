#ifndef BRIDGE_TUNNEL_STATE_H_
#define BRIDGE_TUNNEL_STATE_H_

#include <atomic>
#include <cstdint>

namespace brenvo {

// Process-wide switch state, written only by the switching operations:
// -1 off, 0 tunnel on, 1 proxy mode on.
inline constexpr int32_t kTunnelOff = -1;
inline constexpr int32_t kTunnelOn = 0;
inline constexpr int32_t kProxyOn = 1;

struct TunnelStateRecord {
  std::atomic<int32_t> tunnel_state{kTunnelOff};
  // The mode of the latest switch-on that reached the engine.
  std::atomic<bool> proxy_mode{false};
  // Monotonic nanoseconds before which the next "on" waits; 0 for none.
  std::atomic<int64_t> init_settle_deadline{0};
  // Set once, when the first "init" completes.
  std::atomic<bool> engine_initialised{false};
  // An "init" whose worker is running: it counts as done for the next one.
  std::atomic<bool> init_in_flight{false};
  // An "on" whose worker is running: it counts as on for the next one, and
  // the shutdown waits for it (see SwitchOnEnded).
  std::atomic<bool> switching_on{false};
};

TunnelStateRecord& TunnelState();

// Any thread: clears `switching_on` and wakes AwaitSwitchOnEnd.
void SwitchOnEnded();
// Any thread: returns once no "on" worker is running.
void AwaitSwitchOnEnd();

// The monotonic clock in nanoseconds, as InitSettleDeadline counts.
int64_t MonotonicNanoseconds();

// Tests only: back to the state of a fresh process.
void ResetTunnelStateForTesting();

}  // namespace brenvo

#endif  // BRIDGE_TUNNEL_STATE_H_
