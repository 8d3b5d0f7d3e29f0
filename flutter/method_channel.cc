/*
 * Connects a messenger's raw bytes to method call handlers. An incoming message is decoded, then
 * passed to the handler with a result object that owns the reply; the first answer given to that
 * object is encoded and sent.
 */
#include "flutter/method_channel.h"

#include <cstdio>
#include <utility>

#include "flutter/standard_codec.h"

namespace flutter {
namespace {

// Turns the handler's answer into envelope bytes for the messenger's reply.
// A message has one reply: later answers are ignored with a line on standard
// error.
class EnvelopeResult : public MethodResult {
 public:
  explicit EnvelopeResult(BinaryReply reply) : reply_(std::move(reply)) {}

 protected:
  void SuccessInternal(const EncodableValue* result) override {
    if (TakeFirstAnswer()) {
      Send(StandardMethodCodec::GetInstance().EncodeSuccessEnvelope(result));
    }
  }
  void ErrorInternal(const std::string& code, const std::string& message,
                     const EncodableValue* details) override {
    if (TakeFirstAnswer()) {
      Send(StandardMethodCodec::GetInstance().EncodeErrorEnvelope(code, message,
                                                                  details));
    }
  }
  void NotImplementedInternal() override {
    // Zero bytes mean not implemented. An envelope has at least its leading type byte, so
    // DecodeEnvelope can tell the two apart by size.
    if (TakeFirstAnswer()) reply_(nullptr, 0);
  }

 private:
  bool TakeFirstAnswer() {
    if (answered_) {
      std::fputs("error: a method call was answered more than once\n", stderr);
      return false;
    }
    // Set before the reply is sent, so an answer made from within the reply is already refused.
    answered_ = true;
    return true;
  }

  void Send(const std::vector<uint8_t>& bytes) {
    reply_(bytes.data(), bytes.size());
  }

  BinaryReply reply_;
  bool answered_ = false;
};

}  // namespace

void DispatchMethodMessage(const MethodCallHandler& handler,
                           const uint8_t* message, size_t size,
                           BinaryReply reply) {
  std::unique_ptr<MethodCall> call =
      StandardMethodCodec::GetInstance().DecodeMethodCall(message, size);
  if (!call) {
    reply(nullptr, 0);
    return;
  }
  handler(*call, std::make_unique<EnvelopeResult>(std::move(reply)));
}

void MethodChannel::SetMethodCallHandler(MethodCallHandler handler) const {
  // An empty handler clears the registration. Wrapped in the lambda below it would look like a
  // real handler and throw std::bad_function_call when called.
  if (!handler) {
    messenger_->SetMessageHandler(name_, nullptr);
    return;
  }
  // The lambda owns the handler and does not capture the channel.
  messenger_->SetMessageHandler(
      name_, [handler = std::move(handler)](const uint8_t* message, size_t size,
                                            BinaryReply reply) {
        DispatchMethodMessage(handler, message, size, std::move(reply));
      });
}

}  // namespace flutter
