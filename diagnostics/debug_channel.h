#ifndef DIAGNOSTICS_DEBUG_CHANNEL_H_
#define DIAGNOSTICS_DEBUG_CHANNEL_H_

#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/method_result.h>

#include <memory>

namespace brenvo {

inline constexpr const char kDebugChannelName[] = "com.tarnwick.app/debug";

// Main thread: writes the interface's diagnostic text to the debugger output
// and answers before it returns.
void DebugChannelHandler(
    const flutter::MethodCall<flutter::EncodableValue>& call,
    std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result);

}  // namespace brenvo

#endif  // DIAGNOSTICS_DEBUG_CHANNEL_H_
