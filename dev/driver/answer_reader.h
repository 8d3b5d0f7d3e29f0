#ifndef DRIVER_ANSWER_READER_H_
#define DRIVER_ANSWER_READER_H_

#include <flutter/encodable_value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace driver {

// One answer as the interface sees it. Unlike a MethodResult, it keeps a
// null error message apart from an empty one.
struct Answer {
  enum class Kind { kSuccess, kError, kNotImplemented };
  Kind kind = Kind::kNotImplemented;
  flutter::EncodableValue value;  // the success value, or the error details
  std::string code;
  std::optional<std::string> message;
};

// Reads the envelope of an answer (empty: not implemented) with the standard
// codec's serializer; nothing when the bytes are no envelope.
std::optional<Answer> ReadAnswer(const uint8_t* data, size_t size);

}  // namespace driver

#endif  // DRIVER_ANSWER_READER_H_
