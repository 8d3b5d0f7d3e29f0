// What the wrapper's templates need compiled once, apart from the codec:
// the once-only answer of a received message and the channel-buffer
// control messages. Nothing here calls the engine, so the core links
// without one.

#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "include/flutter/basic_message_channel.h"
#include "include/flutter/encodable_value.h"
#include "include/flutter/engine_method_result.h"
#include "include/flutter/method_call.h"
#include "include/flutter/standard_method_codec.h"

namespace flutter {
namespace internal {

ReplyManager::ReplyManager(BinaryReply reply_handler)
    : reply_handler_(std::move(reply_handler)) {}

ReplyManager::~ReplyManager() {
  if (reply_handler_) {
    // Nothing is sent: the other side keeps waiting for this answer.
    std::cerr << "warning: a method call was never answered" << std::endl;
  }
}

void ReplyManager::SendResponseData(const std::vector<uint8_t>* data) {
  if (!reply_handler_) {
    std::cerr << "error: a method call was answered more than once"
              << std::endl;
    return;
  }
  // Taken out first: whatever the reply does, this was the one answer.
  BinaryReply reply = std::move(reply_handler_);
  reply_handler_ = nullptr;
  if (data == nullptr) {
    reply(nullptr, 0);
  } else {
    reply(data->data(), data->size());
  }
}

namespace {

// The engine's channel for control messages about channel buffers.
constexpr char kControlChannelName[] = "dev.flutter/channel-buffers";

void SendControlCall(BinaryMessenger* messenger, const std::string& method,
                     EncodableList arguments) {
  MethodCall<EncodableValue> call(
      method, std::make_unique<EncodableValue>(std::move(arguments)));
  std::unique_ptr<std::vector<uint8_t>> message =
      StandardMethodCodec::GetInstance().EncodeMethodCall(call);
  messenger->Send(kControlChannelName, message->data(), message->size(),
                  nullptr);
}

}  // namespace

void ResizeChannel(BinaryMessenger* messenger, std::string name, int new_size) {
  SendControlCall(
      messenger, "resize",
      EncodableList{EncodableValue(std::move(name)),
                    EncodableValue(static_cast<int32_t>(new_size))});
}

void SetChannelWarnsOnOverflow(BinaryMessenger* messenger, std::string name,
                               bool warns) {
  // The engine's flag says whether overflow is allowed silently.
  SendControlCall(
      messenger, "overflow",
      EncodableList{EncodableValue(std::move(name)), EncodableValue(!warns)});
}

}  // namespace internal
}  // namespace flutter
