#include "bridge/engine_reply.h"

#include <utility>

#include "bridge/main_thread_queue.h"

namespace brenvo {

EngineReply MakeEngineReply(
    std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result) {
  return EngineReply(std::move(result));
}

void ReplySuccess(const EngineReply& reply) {
  MainThreadQueue::Post([reply] { reply->Success(); });
}

void ReplySuccess(const EngineReply& reply, flutter::EncodableValue value) {
  MainThreadQueue::Post(
      [reply, value = std::move(value)] { reply->Success(value); });
}

void ReplyError(const EngineReply& reply, std::string code,
                std::string message) {
  MainThreadQueue::Post(
      [reply, code = std::move(code), message = std::move(message)] {
        reply->Error(code, message);
      });
}

}  // namespace brenvo
