#include "bridge/tunnel_state.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace brenvo {
namespace {

// Guards only the clearing of `switching_on`, so that a waiter cannot miss
// it; the flag itself is read without it.
struct SwitchOnWait {
  std::mutex mutex;
  std::condition_variable ended;
};

SwitchOnWait& Wait() {
  static SwitchOnWait wait;
  return wait;
}

}  // namespace

TunnelStateRecord& TunnelState() {
  static TunnelStateRecord state;
  return state;
}

void SwitchOnEnded() {
  SwitchOnWait& wait = Wait();
  {
    std::lock_guard<std::mutex> lock(wait.mutex);
    TunnelState().switching_on = false;
  }
  wait.ended.notify_all();
}

void AwaitSwitchOnEnd() {
  SwitchOnWait& wait = Wait();
  std::unique_lock<std::mutex> lock(wait.mutex);
  wait.ended.wait(lock, [] { return !TunnelState().switching_on.load(); });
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
  s.init_in_flight = false;
  SwitchOnEnded();
}

}  // namespace brenvo
