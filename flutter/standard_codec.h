#ifndef FLUTTER_STANDARD_CODEC_H_
#define FLUTTER_STANDARD_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flutter/encodable_value.h"
#include "flutter/method_call.h"

namespace flutter {

// Values nested deeper than this are treated as malformed, so that no message
// can exhaust the stack of the thread that decodes it.
constexpr int kMaxNestingDepth = 256;

// Appends `value` to `out`. Alignment is measured from out's first byte, so
// `out` must hold the whole message written so far.
void WriteValue(const EncodableValue& value, std::vector<uint8_t>* out);

// Reads one value starting at *offset; advances *offset past it. Returns
// nothing when the bytes are malformed (never reads outside [data, data+size)).
std::optional<EncodableValue> ReadValue(const uint8_t* data, size_t size,
                                        size_t* offset);

// The whole message must be exactly one value.
std::vector<uint8_t> EncodeMessage(const EncodableValue& value);
std::optional<EncodableValue> DecodeMessage(const uint8_t* data, size_t size);

// The standard method codec: calls and the success/error envelopes.
class StandardMethodCodec {
 public:
  static const StandardMethodCodec& GetInstance();

  std::vector<uint8_t> EncodeMethodCall(const MethodCall& call) const;
  // Nothing when the bytes are not exactly a method name and one argument.
  std::unique_ptr<MethodCall> DecodeMethodCall(const uint8_t* data,
                                               size_t size) const;

  std::vector<uint8_t> EncodeSuccessEnvelope(
      const EncodableValue* result) const;
  std::vector<uint8_t> EncodeErrorEnvelope(const std::string& code,
                                           const std::string& message,
                                           const EncodableValue* details) const;
};

// A decoded answer, as the caller of a method sees it.
struct MethodReply {
  enum class Kind { kSuccess, kError, kNotImplemented };
  Kind kind = Kind::kNotImplemented;
  EncodableValue value;  // success result, or error details
  std::string code;
  // Null stays distinguishable from the empty text.
  std::optional<std::string> message;
};

// Decodes an envelope; an empty message is "not implemented". Nothing when
// the bytes are malformed.
std::optional<MethodReply> DecodeEnvelope(const uint8_t* data, size_t size);

}  // namespace flutter

#endif  // FLUTTER_STANDARD_CODEC_H_
