#ifndef TESTING_BRIDGE_STATE_RESET_H_
#define TESTING_BRIDGE_STATE_RESET_H_

// Puts the bridge's process-wide records back as a fresh process has them,
// through what the bridge itself exposes, so that the product carries no
// reset of its own. For tests, fuzzers and benchmarks that run many cases in
// one process.

#include "bridge/engine_library.h"
#include "bridge/tunnel_state.h"

namespace brenvo {

// The switch off, no "init" claimed, no settling wait armed.
inline void ResetTunnelStateForTesting() {
  TunnelStateRecord& s = TunnelState();
  s.switch_state = SwitchState().Encode();
  s.init_settle_deadline = 0;
  s.init = kInitNone;
}

// Forgets the engine library (without unloading it): the loader's own
// publishing, of no module whose every export is absent.
inline void ResetEngineLibraryForTesting() {
  PublishEngineLibraryFrom(nullptr,
                           [](void*, const char*) -> void* { return nullptr; });
}

}  // namespace brenvo

#endif  // TESTING_BRIDGE_STATE_RESET_H_
