#ifndef BRIDGE_ENGINE_LOADER_H_
#define BRIDGE_ENGINE_LOADER_H_

#include <chrono>

#include "bridge/engine_reply.h"

namespace brenvo {

// How long "access" waits for the engine library to load.
inline constexpr std::chrono::seconds kEngineLoadTimeout{20};

// Worker body of "access": loads the engine library from the executable's
// folder once per process; later calls shut the engine down instead.
void LoadEngineLibrary(const EngineReply& reply);

#if defined(BRENVO_TEST_HOOKS)
// Native test builds only: another time-out in place of kEngineLoadTimeout.
void SetEngineLoadTimeoutForTesting(std::chrono::milliseconds timeout);
#endif

}  // namespace brenvo

#endif  // BRIDGE_ENGINE_LOADER_H_
