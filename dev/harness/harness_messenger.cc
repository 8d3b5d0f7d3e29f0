#include "harness/harness_messenger.h"

#include <utility>

namespace harness {

void HarnessMessenger::Send(const std::string& /*channel*/,
                            const uint8_t* /*message*/, size_t /*message_size*/,
                            flutter::BinaryReply reply) const {
  if (!reply) return;
  loop_->PostTask([reply = std::move(reply)] { reply(nullptr, 0); });
}

void HarnessMessenger::SetMessageHandler(
    const std::string& channel, flutter::BinaryMessageHandler handler) {
  if (handler) {
    handlers_[channel] = std::move(handler);
  } else {
    handlers_.erase(channel);
  }
}

void HarnessMessenger::SendPlatformMessage(const std::string& channel,
                                           std::vector<uint8_t> message,
                                           driver::ReplyBytes reply) {
  loop_->PostTask([this, channel, message = std::move(message),
                   reply = std::move(reply)]() mutable {
    auto handler = handlers_.find(channel);
    if (handler == handlers_.end()) {
      reply(nullptr, 0);  // no handler: an empty answer, as the engine gives
      return;
    }
    handler->second(message.data(), message.size(), std::move(reply));
  });
}

}  // namespace harness
