#ifndef BRIDGE_ENGINE_SHUTDOWN_H_
#define BRIDGE_ENGINE_SHUTDOWN_H_

#include <chrono>

namespace brenvo {

// How long a shutdown waits for a switch inside the engine: a switch-on to
// return and be switched off again, or an "off" to return. Long enough for
// a real switch-on over a slow or lossy network; only past it does the
// engine's exit meet a switch still inside the engine.
inline constexpr std::chrono::seconds kExitSwitchWait{30};

// Leaves no tunnel or system proxy behind: cancels a switch-on that has not
// reached the engine, lets one inside it return and has it switched off
// again, lets an "off" inside it return (both waited for, at most
// kExitSwitchWait), switches off whatever is on, then tells the engine to
// exit. Does nothing before the engine is loaded; never fails, never
// replies; any thread, any number of times.
void EngineShutdown();

}  // namespace brenvo

#endif  // BRIDGE_ENGINE_SHUTDOWN_H_
