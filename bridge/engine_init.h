#ifndef BRIDGE_ENGINE_INIT_H_
#define BRIDGE_ENGINE_INIT_H_

#include <flutter/encodable_value.h>

#include <chrono>

#include "bridge/engine_reply.h"

namespace brenvo {

// "init": refreshes the start-at-logon task on every call, then hands the
// device details to the engine once per process.
void InitMethod(const flutter::EncodableMap& arguments,
                const EngineReply& reply);

#if defined(BRENVO_TEST_HOOKS)
// Native test builds only: the settling time each completed "init" arms
// (5 s).
void SetInitSettleTimeForTesting(std::chrono::nanoseconds settle);
#endif

}  // namespace brenvo

#endif  // BRIDGE_ENGINE_INIT_H_
