#ifndef FLUTTER_ENGINE_MESSENGER_H_
#define FLUTTER_ENGINE_MESSENGER_H_

#include <map>
#include <memory>
#include <string>

#include "flutter/binary_messenger.h"
#include "flutter/flutter_windows_api.h"

namespace flutter {

// One counted reference to the engine's messenger, released with the last
// copy of the shared pointer that holds it.
class MessengerReference {
 public:
  explicit MessengerReference(FlutterDesktopMessengerRef messenger)
      : messenger_(FlutterDesktopMessengerAddRef(messenger)) {}
  ~MessengerReference() { FlutterDesktopMessengerRelease(messenger_); }
  MessengerReference(const MessengerReference&) = delete;
  MessengerReference& operator=(const MessengerReference&) = delete;

  FlutterDesktopMessengerRef get() const { return messenger_; }

 private:
  FlutterDesktopMessengerRef messenger_;
};

// The engine's messenger seen as a BinaryMessenger. Handlers run on the main
// thread. Every reply keeps the messenger referenced, so an answer given
// after the engine has gone finds it still there and is dropped.
class EngineMessenger : public BinaryMessenger {
 public:
  explicit EngineMessenger(FlutterDesktopMessengerRef messenger);
  ~EngineMessenger() override;
  EngineMessenger(const EngineMessenger&) = delete;
  EngineMessenger& operator=(const EngineMessenger&) = delete;

  void SetMessageHandler(const std::string& channel,
                         BinaryMessageHandler handler) override;

 private:
  // What the engine's callback for one channel is handed.
  struct Registration {
    std::shared_ptr<MessengerReference> messenger;
    BinaryMessageHandler handler;
  };

  static void OnMessage(FlutterDesktopMessengerRef messenger,
                        const FlutterDesktopMessage* message, void* user_data);

  std::shared_ptr<MessengerReference> messenger_;
  std::map<std::string, std::unique_ptr<Registration>> registrations_;
};

}  // namespace flutter

#endif  // FLUTTER_ENGINE_MESSENGER_H_
