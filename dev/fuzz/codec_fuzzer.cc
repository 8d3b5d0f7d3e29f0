// Any bytes through every decoder of the standard codecs: never a crash or a
// read outside the message, and whatever decodes re-encodes to bytes that
// decode to the same value.
//
// "The same value" is checked on the encodings: the encoder is a function of
// the value alone and writes every bit of it (a NaN's payload and the sign of
// zero included), so two values encode alike exactly when they are equal bit
// for bit, which EncodableValue's own == cannot tell for NaN.

#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/method_result_functions.h>
#include <flutter/standard_message_codec.h>
#include <flutter/standard_method_codec.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using flutter::EncodableValue;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "codec property broken: %s\n", what);
  std::abort();
}

const flutter::StandardMessageCodec& MessageCodec() {
  return flutter::StandardMessageCodec::GetInstance();
}

const flutter::StandardMethodCodec& MethodCodec() {
  return flutter::StandardMethodCodec::GetInstance();
}

void CheckMessage(const uint8_t* data, size_t size) {
  const std::unique_ptr<EncodableValue> value =
      MessageCodec().DecodeMessage(data, size);
  if (!value) return;
  const Bytes encoded = *MessageCodec().EncodeMessage(*value);
  const std::unique_ptr<EncodableValue> again =
      MessageCodec().DecodeMessage(encoded);
  Require(again != nullptr, "a re-encoded message does not decode");
  Require(*MessageCodec().EncodeMessage(*again) == encoded,
          "a re-encoded message decodes to another value");
}

void CheckMethodCall(const uint8_t* data, size_t size) {
  const std::unique_ptr<flutter::MethodCall<EncodableValue>> call =
      MethodCodec().DecodeMethodCall(data, size);
  if (!call) return;
  const Bytes encoded = *MethodCodec().EncodeMethodCall(*call);
  const std::unique_ptr<flutter::MethodCall<EncodableValue>> again =
      MethodCodec().DecodeMethodCall(encoded);
  Require(again != nullptr, "a re-encoded call does not decode");
  Require(again->method_name() == call->method_name(),
          "a re-encoded call has another name");
  Require(*MethodCodec().EncodeMethodCall(*again) == encoded,
          "a re-encoded call decodes to other arguments");
}

// An answer as the codec hands it to a MethodResult.
struct Reply {
  enum Kind { kSuccess, kError, kNotImplemented } kind = kNotImplemented;
  std::optional<EncodableValue> value;  // success value or error details
  std::string code;
  std::string message;
  int calls = 0;
};

// Nothing when the codec refuses the bytes (it must then not have answered).
std::optional<Reply> DecodeReply(const uint8_t* data, size_t size) {
  Reply reply;
  flutter::MethodResultFunctions<EncodableValue> result(
      [&](const EncodableValue* value) {
        ++reply.calls;
        reply.kind = Reply::kSuccess;
        if (value) reply.value = *value;
      },
      [&](const std::string& code, const std::string& message,
          const EncodableValue* details) {
        ++reply.calls;
        reply.kind = Reply::kError;
        reply.code = code;
        reply.message = message;
        if (details) reply.value = *details;
      },
      [&] {
        ++reply.calls;
        reply.kind = Reply::kNotImplemented;
      });
  const bool decoded =
      MethodCodec().DecodeAndProcessResponseEnvelope(data, size, &result);
  Require(reply.calls == (decoded ? 1 : 0),
          "an answer reached its result other than exactly once");
  if (!decoded) return std::nullopt;
  return reply;
}

Bytes EncodeReply(const Reply& reply) {
  const EncodableValue* value = reply.value ? &*reply.value : nullptr;
  if (reply.kind == Reply::kSuccess) {
    return *MethodCodec().EncodeSuccessEnvelope(value);
  }
  return *MethodCodec().EncodeErrorEnvelope(reply.code, reply.message, value);
}

// A null message comes back as the empty text, and null values as none;
// everything else must survive unchanged.
void CheckEnvelope(const uint8_t* data, size_t size) {
  const std::optional<Reply> reply = DecodeReply(data, size);
  if (!reply) return;
  if (reply->kind == Reply::kNotImplemented) {
    Require(size == 0, "a non-empty envelope read as not implemented");
    return;
  }
  const Bytes encoded = EncodeReply(*reply);
  const std::optional<Reply> again =
      DecodeReply(encoded.data(), encoded.size());
  Require(again.has_value(), "a re-encoded envelope does not decode");
  Require(again->kind == reply->kind && again->code == reply->code &&
              again->message == reply->message,
          "a re-encoded envelope changed its kind, code or message");
  Require(EncodeReply(*again) == encoded,
          "a re-encoded envelope decodes to another value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMessage(data, size);
  CheckMethodCall(data, size);
  CheckEnvelope(data, size);
  return 0;
}
