#ifndef BRENVO_STANDIN_WRAPPER_BINARY_MESSENGER_H_
#define BRENVO_STANDIN_WRAPPER_BINARY_MESSENGER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace flutter {

// Receives the answer to a sent message, or sends the answer to a received
// one. An empty answer means the other side had no handler.
typedef std::function<void(const uint8_t* reply, size_t reply_size)>
    BinaryReply;

// Receives one message of a channel with the means to answer it.
typedef std::function<void(const uint8_t* message, size_t message_size,
                           BinaryReply reply)>
    BinaryMessageHandler;

// Raw messages between the application and the engine, by channel name.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;

  // `reply`, when given, receives the other side's answer.
  virtual void Send(const std::string& channel, const uint8_t* message,
                    size_t message_size, BinaryReply reply = nullptr) const = 0;

  // Replaces the channel's handler; a null handler removes it.
  virtual void SetMessageHandler(const std::string& channel,
                                 BinaryMessageHandler handler) = 0;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_BINARY_MESSENGER_H_
