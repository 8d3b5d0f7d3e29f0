#include "bridge/engine_shutdown.h"

#include "bridge/engine_library.h"
#include "bridge/tunnel_state.h"
#include "bridge/tunnel_switch.h"

namespace brenvo {

void EngineShutdown() {
  if (!EngineLoaded()) return;
  // From the switch-off to the end of the engine's exit no switch-on is
  // claimed: one claimed after the switch-off would reach an exiting engine.
  const ExitUnderWay exiting(ExitUnderWay::kShutdown);
  SwitchOffForExit();
  TunnelExit();  // called even when nothing was switched off
}

}  // namespace brenvo
