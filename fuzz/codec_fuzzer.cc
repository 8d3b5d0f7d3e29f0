// Any bytes through every decoder of the standard codec: never a crash or a
// read outside the message, and whatever decodes re-encodes to bytes that
// decode to the same value.
//
// "The same value" is checked on the encodings: the encoder is a function of
// the value alone and writes every bit of it (a NaN's payload and the sign of
// zero included), so two values encode alike exactly when they are equal bit
// for bit, which EncodableValue's own == cannot tell for NaN.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "flutter/standard_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "codec property broken: %s\n", what);
  std::abort();
}

void CheckMessage(const uint8_t* data, size_t size) {
  const std::optional<flutter::EncodableValue> value =
      flutter::DecodeMessage(data, size);
  if (!value) return;
  const Bytes encoded = flutter::EncodeMessage(*value);
  const std::optional<flutter::EncodableValue> again =
      flutter::DecodeMessage(encoded.data(), encoded.size());
  Require(again.has_value(), "a re-encoded message does not decode");
  Require(flutter::EncodeMessage(*again) == encoded,
          "a re-encoded message decodes to another value");
}

void CheckValueAtOffset(const uint8_t* data, size_t size) {
  if (size == 0) return;
  size_t offset = data[0] % (size + 1);
  const size_t start = offset;
  const std::optional<flutter::EncodableValue> value =
      flutter::ReadValue(data, size, &offset);
  if (value) {
    Require(offset > start && offset <= size, "a read ends outside its value");
  } else {
    Require(offset == start, "a failed read moved the offset");
  }
}

void CheckMethodCall(const uint8_t* data, size_t size) {
  const flutter::StandardMethodCodec& codec =
      flutter::StandardMethodCodec::GetInstance();
  const std::unique_ptr<flutter::MethodCall> call =
      codec.DecodeMethodCall(data, size);
  if (!call) return;
  const Bytes encoded = codec.EncodeMethodCall(*call);
  const std::unique_ptr<flutter::MethodCall> again =
      codec.DecodeMethodCall(encoded.data(), encoded.size());
  Require(again != nullptr, "a re-encoded call does not decode");
  Require(again->method_name() == call->method_name(),
          "a re-encoded call has another name");
  Require(codec.EncodeMethodCall(*again) == encoded,
          "a re-encoded call decodes to other arguments");
}

// The writer always sends a message text, so a null message comes back as
// the empty text; everything else must survive unchanged.
Bytes EncodeEnvelope(const flutter::MethodReply& reply) {
  const flutter::StandardMethodCodec& codec =
      flutter::StandardMethodCodec::GetInstance();
  if (reply.kind == flutter::MethodReply::Kind::kSuccess) {
    return codec.EncodeSuccessEnvelope(&reply.value);
  }
  return codec.EncodeErrorEnvelope(reply.code, reply.message.value_or(""),
                                   &reply.value);
}

void CheckEnvelope(const uint8_t* data, size_t size) {
  const std::optional<flutter::MethodReply> reply =
      flutter::DecodeEnvelope(data, size);
  if (!reply) return;
  if (reply->kind == flutter::MethodReply::Kind::kNotImplemented) {
    Require(size == 0, "a non-empty envelope read as not implemented");
    return;
  }
  const Bytes encoded = EncodeEnvelope(*reply);
  const std::optional<flutter::MethodReply> again =
      flutter::DecodeEnvelope(encoded.data(), encoded.size());
  Require(again.has_value(), "a re-encoded envelope does not decode");
  Require(again->kind == reply->kind && again->code == reply->code &&
              again->message.value_or("") == reply->message.value_or(""),
          "a re-encoded envelope changed its kind, code or message");
  Require(EncodeEnvelope(*again) == encoded,
          "a re-encoded envelope decodes to another value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckMessage(data, size);
  CheckValueAtOffset(data, size);
  CheckMethodCall(data, size);
  CheckEnvelope(data, size);
  return 0;
}
