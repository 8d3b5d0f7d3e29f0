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
  // The latest "on" chose the proxy mode.
  std::atomic<bool> proxy_mode{false};
  // Monotonic nanoseconds before which the next "on" waits; 0 for none.
  std::atomic<int64_t> init_settle_deadline{0};
  // Set once, when the first "init" completes.
  std::atomic<bool> engine_initialised{false};
};

TunnelStateRecord& TunnelState();

// The monotonic clock in nanoseconds, as InitSettleDeadline counts.
int64_t MonotonicNanoseconds();

// Tests only: back to the state of a fresh process.
void ResetTunnelStateForTesting();

}  // namespace brenvo

#endif  // BRIDGE_TUNNEL_STATE_H_
