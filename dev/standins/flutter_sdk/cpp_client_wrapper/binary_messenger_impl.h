#ifndef BRENVO_STANDIN_WRAPPER_BINARY_MESSENGER_IMPL_H_
#define BRENVO_STANDIN_WRAPPER_BINARY_MESSENGER_IMPL_H_

// The engine's C messenger as a BinaryMessenger. Private to the wrapper.
// Defined here rather than in core_implementations.cc, so that the wrapper's
// core links without an engine.

#include <flutter_messenger.h>

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "include/flutter/binary_messenger.h"

namespace flutter {

class BinaryMessengerImpl : public BinaryMessenger {
 public:
  explicit BinaryMessengerImpl(FlutterDesktopMessengerRef core_messenger)
      : messenger_(core_messenger) {}
  virtual ~BinaryMessengerImpl() = default;

  BinaryMessengerImpl(BinaryMessengerImpl const&) = delete;
  BinaryMessengerImpl& operator=(BinaryMessengerImpl const&) = delete;

  void Send(const std::string& channel, const uint8_t* message,
            size_t message_size, BinaryReply reply) const override {
    if (!reply) {
      FlutterDesktopMessengerSend(messenger_, channel.c_str(), message,
                                  message_size);
      return;
    }
    // Owned by the engine until the answer comes; freed without being called
    // when the message cannot be sent.
    auto pending = std::make_unique<BinaryReply>(std::move(reply));
    if (FlutterDesktopMessengerSendWithReply(
            messenger_, channel.c_str(), message, message_size,
            &BinaryMessengerImpl::ForwardReply, pending.get())) {
      pending.release();
    }
  }

  void SetMessageHandler(const std::string& channel,
                         BinaryMessageHandler handler) override {
    if (!handler) {
      // The engine lets go first, so it never calls a freed handler.
      FlutterDesktopMessengerSetCallback(messenger_, channel.c_str(), nullptr,
                                         nullptr);
      handlers_.erase(channel);
      return;
    }
    // The map keeps the handler at one address for the engine to call.
    BinaryMessageHandler& stored = handlers_[channel];
    stored = std::move(handler);
    FlutterDesktopMessengerSetCallback(messenger_, channel.c_str(),
                                       &BinaryMessengerImpl::ForwardMessage,
                                       &stored);
  }

 private:
  static void ForwardReply(const uint8_t* data, size_t data_size,
                           void* user_data) {
    std::unique_ptr<BinaryReply> reply(static_cast<BinaryReply*>(user_data));
    (*reply)(data, data_size);
  }

  static void ForwardMessage(FlutterDesktopMessengerRef messenger,
                             const FlutterDesktopMessage* message,
                             void* user_data) {
    // The answer may come later, on any thread, possibly after the engine
    // has gone: it holds a reference to the messenger, and under its lock
    // drops an answer the engine can no longer take.
    std::shared_ptr<FlutterDesktopMessenger> kept(
        FlutterDesktopMessengerAddRef(messenger),
        &FlutterDesktopMessengerRelease);
    const FlutterDesktopMessageResponseHandle* handle =
        message->response_handle;
    BinaryReply reply = [kept, handle](const uint8_t* data,
                                       size_t data_size) mutable {
      std::unique_ptr<FlutterDesktopMessenger,
                      decltype(&FlutterDesktopMessengerUnlock)>
          locked(FlutterDesktopMessengerLock(kept.get()),
                 &FlutterDesktopMessengerUnlock);
      if (!FlutterDesktopMessengerIsAvailable(kept.get())) return;
      if (handle == nullptr) {
        std::cerr << "error: a message was answered more than once"
                  << std::endl;
        return;
      }
      FlutterDesktopMessengerSendResponse(kept.get(), handle, data, data_size);
      // The engine frees the handle once it is answered.
      handle = nullptr;
    };
    const auto& handler = *static_cast<const BinaryMessageHandler*>(user_data);
    handler(message->message, message->message_size, std::move(reply));
  }

  FlutterDesktopMessengerRef messenger_;
  std::map<std::string, BinaryMessageHandler> handlers_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_BINARY_MESSENGER_IMPL_H_
