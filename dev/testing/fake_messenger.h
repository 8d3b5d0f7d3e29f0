#ifndef TESTING_FAKE_MESSENGER_H_
#define TESTING_FAKE_MESSENGER_H_

#include <flutter/binary_messenger.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace brenvo_test {

// The engine's side of a binary messenger: it holds the handlers set on it
// and hands them messages as the interface would send them, and it keeps
// what was sent through it.
class FakeMessenger : public flutter::BinaryMessenger {
 public:
  using Bytes = std::vector<uint8_t>;

  void Send(const std::string& channel, const uint8_t* message,
            size_t message_size, flutter::BinaryReply reply) const override;
  // A null handler unregisters the channel.
  void SetMessageHandler(const std::string& channel,
                         flutter::BinaryMessageHandler handler) override;

  // Hands the message to `channel`'s handler, with `reply` as its reply.
  void Deliver(const std::string& channel, const uint8_t* message,
               size_t message_size, flutter::BinaryReply reply);
  // Hands `message` to `channel`'s handler; returns every reply it gave
  // while the call lasted (an empty reply is an empty vector).
  std::vector<Bytes> Deliver(const std::string& channel, const Bytes& message);

  std::map<std::string, flutter::BinaryMessageHandler> handlers;
  // Every message sent, with its channel, and the reply of the last one.
  mutable std::vector<std::pair<std::string, Bytes>> sent;
  mutable flutter::BinaryReply last_reply;
};

}  // namespace brenvo_test

#endif  // TESTING_FAKE_MESSENGER_H_
