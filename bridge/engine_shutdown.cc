#include "bridge/engine_shutdown.h"

#include "bridge/engine_library.h"
#include "bridge/tunnel_state.h"
#include "bridge/tunnel_switch.h"

namespace brenvo {

void EngineShutdown() {
  if (!EngineLoaded()) return;
  // A switch-on still on its worker would reach the engine after the off
  // below and stay on; it is waited for (at most its settling time and the
  // engine's switch-on).
  AwaitSwitchOnEnd();
  TunnelOff();   // outcome discarded: "already off" is fine here
  TunnelExit();  // called even when nothing was switched off
}

}  // namespace brenvo
