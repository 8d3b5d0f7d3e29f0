#ifndef BRENVO_STANDIN_WRAPPER_BASIC_MESSAGE_CHANNEL_H_
#define BRENVO_STANDIN_WRAPPER_BASIC_MESSAGE_CHANNEL_H_

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "binary_messenger.h"
#include "message_codec.h"

namespace flutter {

class EncodableValue;

namespace internal {
// Control messages to the engine's buffers of messages sent to a channel
// before its handler exists.
void ResizeChannel(BinaryMessenger* messenger, std::string name, int new_size);
void SetChannelWarnsOnOverflow(BinaryMessenger* messenger, std::string name,
                               bool warns);
}  // namespace internal

// Answers a received message with a value.
template <typename T>
using MessageReply = std::function<void(const T& reply)>;

// Receives one decoded message with the means to answer it.
template <typename T>
using MessageHandler =
    std::function<void(const T& message, const MessageReply<T>& reply)>;

// A named channel of plain messages in one codec.
template <typename T = EncodableValue>
class BasicMessageChannel {
 public:
  BasicMessageChannel(BinaryMessenger* messenger, const std::string& name,
                      const MessageCodec<T>* codec)
      : messenger_(messenger), name_(name), codec_(codec) {}
  ~BasicMessageChannel() = default;

  BasicMessageChannel(BasicMessageChannel const&) = delete;
  BasicMessageChannel& operator=(BasicMessageChannel const&) = delete;

  void Send(const T& message) {
    std::unique_ptr<std::vector<uint8_t>> raw = codec_->EncodeMessage(message);
    messenger_->Send(name_, raw->data(), raw->size());
  }

  // `reply` receives the other side's raw answer.
  void Send(const T& message, BinaryReply reply) {
    std::unique_ptr<std::vector<uint8_t>> raw = codec_->EncodeMessage(message);
    messenger_->Send(name_, raw->data(), raw->size(), std::move(reply));
  }

  // A message that does not decode is answered empty without reaching the
  // handler. A null handler removes the channel's handler. Destroying the
  // channel leaves the handler in place.
  void SetMessageHandler(const MessageHandler<T>& handler) const {
    if (!handler) {
      messenger_->SetMessageHandler(name_, nullptr);
      return;
    }
    const MessageCodec<T>* codec = codec_;
    std::string channel_name = name_;
    BinaryMessageHandler binary_handler = [handler, codec, channel_name](
                                              const uint8_t* binary_message,
                                              const size_t binary_message_size,
                                              const BinaryReply& binary_reply) {
      std::unique_ptr<T> message =
          codec->DecodeMessage(binary_message, binary_message_size);
      if (!message) {
        std::cerr << "error: unable to decode a message on channel "
                  << channel_name << std::endl;
        binary_reply(nullptr, 0);
        return;
      }
      MessageReply<T> unencoded_reply = [binary_reply,
                                         codec](const T& response) {
        std::unique_ptr<std::vector<uint8_t>> raw =
            codec->EncodeMessage(response);
        binary_reply(raw->data(), raw->size());
      };
      handler(*message, unencoded_reply);
    };
    messenger_->SetMessageHandler(name_, std::move(binary_handler));
  }

  void Resize(int new_size) {
    internal::ResizeChannel(messenger_, name_, new_size);
  }

  void SetWarnsOnOverflow(bool warns) {
    internal::SetChannelWarnsOnOverflow(messenger_, name_, warns);
  }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  const MessageCodec<T>* codec_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_BASIC_MESSAGE_CHANNEL_H_
