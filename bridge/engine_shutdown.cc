#include "bridge/engine_shutdown.h"

#include "bridge/engine_library.h"
#include "bridge/tunnel_switch.h"

namespace brenvo {

void EngineShutdown() {
  if (!EngineLoaded()) return;
  SwitchOffForExit();
  TunnelExit();  // called even when nothing was switched off
}

}  // namespace brenvo
