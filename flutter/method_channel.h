#ifndef FLUTTER_METHOD_CHANNEL_H_
#define FLUTTER_METHOD_CHANNEL_H_

#include <functional>
#include <memory>
#include <string>

#include "flutter/binary_messenger.h"
#include "flutter/method_call.h"
#include "flutter/method_result.h"

namespace flutter {

using MethodCallHandler = std::function<void(
    const MethodCall& call, std::unique_ptr<MethodResult> result)>;

// A named channel speaking the standard method codec. The handler stays
// registered on the messenger after the channel object is gone.
class MethodChannel {
 public:
  MethodChannel(BinaryMessenger* messenger, std::string name)
      : messenger_(messenger), name_(std::move(name)) {}

  void SetMethodCallHandler(MethodCallHandler handler) const;

 private:
  BinaryMessenger* messenger_;
  std::string name_;
};

// Decodes `message` and hands it to `handler`; a message that is not a method
// call is answered as not implemented. Shared by every host of the channels.
void DispatchMethodMessage(const MethodCallHandler& handler,
                           const uint8_t* message, size_t size,
                           BinaryReply reply);

}  // namespace flutter

#endif  // FLUTTER_METHOD_CHANNEL_H_
