#ifndef BRIDGE_ENGINE_SHUTDOWN_H_
#define BRIDGE_ENGINE_SHUTDOWN_H_

namespace brenvo {

// Leaves no tunnel or system proxy behind: waits for a switch-on still in
// flight, switches off whatever is on, then tells the engine to exit. Does
// nothing before the engine is loaded; never fails, never replies; any
// thread, any number of times.
void EngineShutdown();

}  // namespace brenvo

#endif  // BRIDGE_ENGINE_SHUTDOWN_H_
