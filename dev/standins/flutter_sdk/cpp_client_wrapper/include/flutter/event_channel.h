#ifndef BRENVO_STANDIN_WRAPPER_EVENT_CHANNEL_H_
#define BRENVO_STANDIN_WRAPPER_EVENT_CHANNEL_H_

#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "binary_messenger.h"
#include "event_sink.h"
#include "event_stream_handler.h"
#include "method_call.h"
#include "method_codec.h"

namespace flutter {

class EncodableValue;

// A named channel through which the other side listens to a stream of
// events: it calls "listen" and "cancel"; events arrive as success or error
// envelopes, and an empty message ends the stream.
template <typename T = EncodableValue>
class EventChannel {
 public:
  EventChannel(BinaryMessenger* messenger, const std::string& name,
               const MethodCodec<T>* codec)
      : messenger_(messenger), name_(name), codec_(codec) {}
  ~EventChannel() = default;

  EventChannel(EventChannel const&) = delete;
  EventChannel& operator=(EventChannel const&) = delete;

  // A null handler removes the channel's handler.
  void SetStreamHandler(std::unique_ptr<StreamHandler<T>> handler) {
    if (!handler) {
      messenger_->SetMessageHandler(name_, nullptr);
      return;
    }
    // Shared with the binary handler, which the messenger may copy.
    std::shared_ptr<StreamHandler<T>> shared_handler(std::move(handler));
    auto listening = std::make_shared<bool>(false);
    BinaryMessenger* messenger = messenger_;
    const MethodCodec<T>* codec = codec_;
    std::string channel_name = name_;
    BinaryMessageHandler binary_handler =
        [shared_handler, listening, messenger, codec, channel_name](
            const uint8_t* message, size_t message_size, BinaryReply reply) {
          std::unique_ptr<MethodCall<T>> call =
              codec->DecodeMethodCall(message, message_size);
          if (!call) {
            std::cerr << "error: unable to decode a call on event channel "
                      << channel_name << std::endl;
            reply(nullptr, 0);
            return;
          }
          const std::string& method = call->method_name();
          std::unique_ptr<std::vector<uint8_t>> answer;
          if (method == "listen") {
            if (*listening) {
              // A second listen restarts the stream.
              shared_handler->OnCancel(nullptr);
            }
            auto sink = std::make_unique<Sink>(messenger, channel_name, codec);
            std::unique_ptr<StreamHandlerError<T>> error =
                shared_handler->OnListen(call->arguments(), std::move(sink));
            *listening = error == nullptr;
            answer = EncodeOutcome(codec, error.get());
          } else if (method == "cancel") {
            if (!*listening) {
              answer = codec->EncodeErrorEnvelope("error",
                                                  "No active stream to cancel");
            } else {
              std::unique_ptr<StreamHandlerError<T>> error =
                  shared_handler->OnCancel(call->arguments());
              *listening = false;
              answer = EncodeOutcome(codec, error.get());
            }
          } else {
            reply(nullptr, 0);
            return;
          }
          reply(answer->data(), answer->size());
        };
    messenger_->SetMessageHandler(name_, std::move(binary_handler));
  }

 private:
  // Sends the events of a stream as envelopes on the channel.
  class Sink : public EventSink<T> {
   public:
    Sink(BinaryMessenger* messenger, const std::string& name,
         const MethodCodec<T>* codec)
        : messenger_(messenger), name_(name), codec_(codec) {}

   protected:
    void SuccessInternal(const T* event) override {
      Send(codec_->EncodeSuccessEnvelope(event));
    }
    void ErrorInternal(const std::string& error_code,
                       const std::string& error_message,
                       const T* error_details) override {
      Send(codec_->EncodeErrorEnvelope(error_code, error_message,
                                       error_details));
    }
    void EndOfStreamInternal() override { messenger_->Send(name_, nullptr, 0); }

   private:
    void Send(const std::unique_ptr<std::vector<uint8_t>>& message) {
      messenger_->Send(name_, message->data(), message->size());
    }

    BinaryMessenger* messenger_;
    std::string name_;
    const MethodCodec<T>* codec_;
  };

  static std::unique_ptr<std::vector<uint8_t>> EncodeOutcome(
      const MethodCodec<T>* codec, const StreamHandlerError<T>* error) {
    if (error == nullptr) return codec->EncodeSuccessEnvelope();
    return codec->EncodeErrorEnvelope(error->error_code, error->error_message,
                                      error->error_details.get());
  }

  BinaryMessenger* messenger_;
  std::string name_;
  const MethodCodec<T>* codec_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_EVENT_CHANNEL_H_
