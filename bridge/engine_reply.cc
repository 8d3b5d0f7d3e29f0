#include "bridge/engine_reply.h"

#include <utility>

#include "bridge/main_thread_queue.h"
#include "bridge/sync_point.h"

namespace brenvo {

EngineReply MakeEngineReply(
    std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result) {
  // Ownership moves into a copyable handle, which each closure below captures by value.
  return EngineReply(std::move(result));
}

void ReplySuccess(const EngineReply& reply) {
  BRENVO_SYNC_POINT("reply.post", sync::kReply);
  MainThreadQueue::Post([reply] { reply->Success(); });
}

void ReplySuccess(const EngineReply& reply, flutter::EncodableValue value) {
  BRENVO_SYNC_POINT("reply.post", sync::kReply);
  MainThreadQueue::Post(
      [reply, answer = std::move(value)] { reply->Success(answer); });
}

void ReplyError(const EngineReply& reply, std::string code,
                std::string message) {
  BRENVO_SYNC_POINT("reply.post", sync::kReply);
  MainThreadQueue::Post([reply, error_code = std::move(code),
                         error_message = std::move(message)] {
    reply->Error(error_code, error_message);
  });
}

}  // namespace brenvo
