#include "bridge/tunnel_state.h"

#include <chrono>

namespace brenvo {

TunnelStateRecord& TunnelState() {
  static TunnelStateRecord state;
  return state;
}

int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ResetTunnelStateForTesting() {
  TunnelStateRecord& s = TunnelState();
  s.tunnel_state = kTunnelOff;
  s.proxy_mode = false;
  s.init_settle_deadline = 0;
  s.engine_initialised = false;
}

}  // namespace brenvo
