/*
 * Connects per-channel C++ handlers to the engine's C callback interface. Each channel's
 * Registration is handed to the engine as a raw pointer, which OnMessage turns back into the
 * handler to call, together with a reply that may run later. The map owns the registrations, so
 * one may go only after the engine has been given another pointer or none.
 */
#include "flutter/engine_messenger.h"

#include <utility>

namespace flutter {

EngineMessenger::EngineMessenger(FlutterDesktopMessengerRef messenger)
    : messenger_(std::make_shared<MessengerReference>(messenger)) {}

EngineMessenger::~EngineMessenger() {
  // An engine that lives on must not call into handlers that are gone.
  if (!FlutterDesktopMessengerIsAvailable(messenger_->get())) return;
  for (const auto& entry : registrations_) {
    FlutterDesktopMessengerSetCallback(messenger_->get(), entry.first.c_str(),
                                       nullptr, nullptr);
  }
}

void EngineMessenger::SetMessageHandler(const std::string& channel,
                                        BinaryMessageHandler handler) {
  // The engine lets go of the pointer before the registration it points at is erased.
  if (!handler) {
    FlutterDesktopMessengerSetCallback(messenger_->get(), channel.c_str(),
                                       nullptr, nullptr);
    registrations_.erase(channel);
    return;
  }
  // Allocated on its own so that its address stays the same when ownership moves into the map.
  auto registration = std::make_unique<Registration>(
      Registration{messenger_, std::move(handler)});
  // The engine points at the new registration before the old one goes.
  FlutterDesktopMessengerSetCallback(messenger_->get(), channel.c_str(),
                                     &EngineMessenger::OnMessage,
                                     registration.get());
  registrations_[channel] = std::move(registration);
}

void EngineMessenger::OnMessage(FlutterDesktopMessengerRef /*messenger*/,
                                const FlutterDesktopMessage* message,
                                void* user_data) {
  const auto* registration = static_cast<const Registration*>(user_data);
  // Captures its own copies of the messenger reference and the response handle, nothing of the
  // registration, so it still works after the channel's handler has been replaced or removed.
  BinaryReply reply = [messenger = registration->messenger,
                       handle = message->response_handle](const uint8_t* data,
                                                          size_t size) {
    if (!FlutterDesktopMessengerIsAvailable(messenger->get())) return;
    FlutterDesktopMessengerSendResponse(messenger->get(), handle, data, size);
  };
  registration->handler(message->message, message->message_size,
                        std::move(reply));
}

}  // namespace flutter
