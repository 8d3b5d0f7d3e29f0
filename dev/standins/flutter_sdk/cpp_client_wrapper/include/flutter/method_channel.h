#ifndef BRENVO_STANDIN_WRAPPER_METHOD_CHANNEL_H_
#define BRENVO_STANDIN_WRAPPER_METHOD_CHANNEL_H_

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basic_message_channel.h"
#include "binary_messenger.h"
#include "engine_method_result.h"
#include "method_call.h"
#include "method_codec.h"
#include "method_result.h"

namespace flutter {

class EncodableValue;

// Receives one method call and sole ownership of the result that answers it.
template <typename T>
using MethodCallHandler = std::function<void(
    const MethodCall<T>& call, std::unique_ptr<MethodResult<T>> result)>;

// A named channel of method calls in one codec.
template <typename T = EncodableValue>
class MethodChannel {
 public:
  MethodChannel(BinaryMessenger* messenger, const std::string& name,
                const MethodCodec<T>* codec)
      : messenger_(messenger), name_(name), codec_(codec) {}
  ~MethodChannel() = default;

  MethodChannel(MethodChannel const&) = delete;
  MethodChannel& operator=(MethodChannel const&) = delete;

  // Calls `method` on the other side. `result`, when given, receives the
  // answer; an empty or undecodable answer is NotImplemented.
  void InvokeMethod(const std::string& method, std::unique_ptr<T> arguments,
                    std::unique_ptr<MethodResult<T>> result = nullptr) {
    MethodCall<T> call(method, std::move(arguments));
    std::unique_ptr<std::vector<uint8_t>> message =
        codec_->EncodeMethodCall(call);
    if (!result) {
      messenger_->Send(name_, message->data(), message->size(), nullptr);
      return;
    }
    // Shared: a BinaryReply must be copyable.
    std::shared_ptr<MethodResult<T>> shared_result = std::move(result);
    const MethodCodec<T>* codec = codec_;
    BinaryReply reply_handler = [shared_result, codec](const uint8_t* reply,
                                                       size_t reply_size) {
      if (reply_size == 0 || !codec->DecodeAndProcessResponseEnvelope(
                                 reply, reply_size, shared_result.get())) {
        shared_result->NotImplemented();
      }
    };
    messenger_->Send(name_, message->data(), message->size(),
                     std::move(reply_handler));
  }

  // Each message becomes a call for `handler`; one that is not a call is
  // answered as not implemented without reaching it. A null handler removes
  // the channel's handler. Destroying the channel leaves the handler in
  // place.
  void SetMethodCallHandler(MethodCallHandler<T> handler) const {
    if (!handler) {
      messenger_->SetMessageHandler(name_, nullptr);
      return;
    }
    const MethodCodec<T>* codec = codec_;
    std::string channel_name = name_;
    BinaryMessageHandler binary_handler =
        [handler, codec, channel_name](const uint8_t* message,
                                       size_t message_size, BinaryReply reply) {
          auto result =
              std::make_unique<EngineMethodResult<T>>(std::move(reply), codec);
          std::unique_ptr<MethodCall<T>> method_call =
              codec->DecodeMethodCall(message, message_size);
          if (!method_call) {
            std::cerr << "error: unable to construct a method call from a "
                         "message on channel "
                      << channel_name << std::endl;
            result->NotImplemented();
            return;
          }
          handler(*method_call, std::move(result));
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
  const MethodCodec<T>* codec_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_METHOD_CHANNEL_H_
