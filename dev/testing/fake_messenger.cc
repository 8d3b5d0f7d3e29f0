#include "testing/fake_messenger.h"

#include <memory>

namespace brenvo_test {

void FakeMessenger::Send(const std::string& channel, const uint8_t* message,
                         size_t message_size,
                         flutter::BinaryReply reply) const {
  sent.push_back({channel, Bytes(message, message + message_size)});
  last_reply = std::move(reply);
}

void FakeMessenger::SetMessageHandler(const std::string& channel,
                                      flutter::BinaryMessageHandler handler) {
  if (handler) {
    handlers[channel] = std::move(handler);
  } else {
    handlers.erase(channel);
  }
}

void FakeMessenger::Deliver(const std::string& channel, const uint8_t* message,
                            size_t message_size, flutter::BinaryReply reply) {
  handlers.at(channel)(message, message_size, std::move(reply));
}

std::vector<FakeMessenger::Bytes> FakeMessenger::Deliver(
    const std::string& channel, const Bytes& message) {
  auto replies = std::make_shared<std::vector<Bytes>>();
  Deliver(channel, message.data(), message.size(),
          [replies](const uint8_t* data, size_t size) {
            replies->emplace_back(data, data + size);
          });
  return *replies;
}

}  // namespace brenvo_test
