#ifndef BRIDGE_ENGINE_REPLY_H_
#define BRIDGE_ENGINE_REPLY_H_

#include <flutter/encodable_value.h>
#include <flutter/method_result.h>

#include <memory>
#include <string>

namespace brenvo {

// Shared ownership of one call's result: the handler, the worker and the
// posted answer each hold a share, and the result dies with the last one.
using EngineReply =
    std::shared_ptr<flutter::MethodResult<flutter::EncodableValue>>;

EngineReply MakeEngineReply(
    std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result);

// Any thread: the answer is posted to the main thread, which delivers it.
void ReplySuccess(const EngineReply& reply);
void ReplySuccess(const EngineReply& reply, flutter::EncodableValue value);
void ReplyError(const EngineReply& reply, std::string code,
                std::string message);

}  // namespace brenvo

#endif  // BRIDGE_ENGINE_REPLY_H_
