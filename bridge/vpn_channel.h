#ifndef BRIDGE_VPN_CHANNEL_H_
#define BRIDGE_VPN_CHANNEL_H_

#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/method_result.h>

#include <memory>

namespace brenvo {

inline constexpr const char kVpnChannelName[] = "com.tarnwick.app/vpn";

// Main thread: the handler of the tunnel channel. It never waits for the
// engine or the Task Scheduler: it answers at once or starts a worker.
void VpnChannel(
    const flutter::MethodCall<flutter::EncodableValue>& call,
    std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result);

}  // namespace brenvo

#endif  // BRIDGE_VPN_CHANNEL_H_
