#ifndef BRIDGE_ENGINE_SHUTDOWN_H_
#define BRIDGE_ENGINE_SHUTDOWN_H_

namespace brenvo {

// Leaves no tunnel or system proxy behind: cancels a switch-on that has not
// reached the engine, has one inside it switched off again (waiting for it,
// bounded), switches off whatever is on, then tells the engine to exit. Does
// nothing before the engine is loaded; never fails, never replies; any
// thread, any number of times.
void EngineShutdown();

}  // namespace brenvo

#endif  // BRIDGE_ENGINE_SHUTDOWN_H_
