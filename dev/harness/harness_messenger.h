#ifndef HARNESS_HARNESS_MESSENGER_H_
#define HARNESS_HARNESS_MESSENGER_H_

#include <flutter/binary_messenger.h>

#include <map>
#include <string>

#include "driver/interface_driver.h"
#include "testing/main_loop.h"

namespace harness {

// Carries the driver's platform messages to the channel handlers on the
// main thread, as the engine does for the host.
class HarnessMessenger : public flutter::BinaryMessenger, public driver::Host {
 public:
  explicit HarnessMessenger(brenvo_test::MainLoop* loop) : loop_(loop) {}

  // Nothing listens on the interface's side: a message from the host is
  // answered empty, as the engine answers one nobody handles.
  void Send(const std::string& channel, const uint8_t* message,
            size_t message_size,
            flutter::BinaryReply reply = nullptr) const override;

  // Main thread.
  void SetMessageHandler(const std::string& channel,
                         flutter::BinaryMessageHandler handler) override;

  // Driver thread.
  void SendPlatformMessage(const std::string& channel,
                           std::vector<uint8_t> message,
                           driver::ReplyBytes reply) override;

 private:
  brenvo_test::MainLoop* loop_;
  // Touched on the main thread only.
  std::map<std::string, flutter::BinaryMessageHandler> handlers_;
};

}  // namespace harness

#endif  // HARNESS_HARNESS_MESSENGER_H_
