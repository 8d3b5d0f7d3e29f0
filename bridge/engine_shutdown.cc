#include "bridge/engine_shutdown.h"

#include "bridge/engine_library.h"
#include "bridge/tunnel_switch.h"

namespace brenvo {

void EngineShutdown() {
  if (!EngineLoaded()) return;
  TunnelOff();   // outcome discarded: "already off" is fine here
  TunnelExit();  // called even when nothing was switched off
}

}  // namespace brenvo
