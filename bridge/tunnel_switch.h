#ifndef BRIDGE_TUNNEL_SWITCH_H_
#define BRIDGE_TUNNEL_SWITCH_H_

#include <flutter/encodable_value.h>

#include <string>

#include "bridge/engine_reply.h"

namespace brenvo {

// Result of the stop operations; an empty code is success.
struct EngineOutcome {
  std::string code;
  std::string message;
};

// Any thread. Switches off whichever mode is on; meeting a switch-on in
// flight, waits for it and then switches it off.
EngineOutcome TunnelOff();
// Any thread: the exit's switch-off. A switch-on not yet in the engine is
// cancelled there; one inside it is let return and switched off again by
// its worker, and an "off" inside it is let return: both waited for, at most
// kExitSwitchWait in all.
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
