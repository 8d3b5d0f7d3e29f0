#ifndef BRIDGE_TUNNEL_SWITCH_H_
#define BRIDGE_TUNNEL_SWITCH_H_

#include <flutter/encodable_value.h>

#include <chrono>
#include <string>

#include "bridge/engine_reply.h"

namespace brenvo {

// Result of the stop operations; an empty code is success.
struct EngineOutcome {
  std::string code;
  std::string message;
};

// How long the exit waits for a switch-on (or -off) already inside the
// engine before it goes on; the switch-on's worker still switches its mode
// off when the engine returns.
inline constexpr std::chrono::seconds kExitSwitchWait{5};

// Any thread. Switches off whichever mode is on; meeting a switch-on in
// flight, waits for it and then switches it off.
EngineOutcome TunnelOff();
// Any thread: the exit's switch-off. A switch-on not yet in the engine is
// cancelled there; one inside it is waited for, bounded, and its worker
// switches it off again.
void SwitchOffForExit();
// Any thread. Tells the engine to exit; the switch state is left alone.
EngineOutcome TunnelExit();

// "on": checks on the main thread, then switches on from a worker.
void TunnelOnMethod(const flutter::EncodableMap& arguments,
                    const EngineReply& reply);
// "off" and "tunnel_exit": the worker bodies.
void TunnelOffWork(const EngineReply& reply);
void TunnelExitWork(const EngineReply& reply);

}  // namespace brenvo

#endif  // BRIDGE_TUNNEL_SWITCH_H_
