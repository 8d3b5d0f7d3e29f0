#include "driver/answer_reader.h"

#include <flutter/byte_streams.h>
#include <flutter/standard_codec_serializer.h>

#include <cstring>
#include <utility>
#include <variant>

namespace driver {
namespace {

// Reading past the end of the answer.
struct Overrun {};

// The answer's bytes for the serializer. The public stream has no way to
// report a short message, so a read past the end throws, which also stops
// the serializer before it acts on a size the message cannot hold.
class AnswerStream : public flutter::ByteStreamReader {
 public:
  AnswerStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t ReadByte() override {
    Need(1);
    return data_[position_++];
  }

  void ReadBytes(uint8_t* buffer, size_t length) override {
    Need(length);
    if (length != 0) std::memcpy(buffer, data_ + position_, length);
    position_ += length;
  }

  void ReadAlignment(uint8_t alignment) override {
    const size_t remainder = position_ % alignment;
    if (remainder == 0) return;
    Need(alignment - remainder);
    position_ += alignment - remainder;
  }

  bool AtEnd() const { return position_ == size_; }

 private:
  void Need(size_t length) const {
    if (length > size_ - position_) throw Overrun{};
  }

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

bool IsTextOrNull(const flutter::EncodableValue& value) {
  return value.IsNull() || std::holds_alternative<std::string>(value);
}

std::optional<Answer> ReadEnvelope(AnswerStream& stream) {
  const flutter::StandardCodecSerializer& serializer =
      flutter::StandardCodecSerializer::GetInstance();
  Answer answer;
  switch (stream.ReadByte()) {
    case 0:
      answer.kind = Answer::Kind::kSuccess;
      answer.value = serializer.ReadValue(&stream);
      break;
    case 1: {
      answer.kind = Answer::Kind::kError;
      flutter::EncodableValue code = serializer.ReadValue(&stream);
      flutter::EncodableValue message = serializer.ReadValue(&stream);
      answer.value = serializer.ReadValue(&stream);
      if (!std::holds_alternative<std::string>(code) ||
          !IsTextOrNull(message)) {
        return std::nullopt;
      }
      answer.code = std::get<std::string>(code);
      if (!message.IsNull()) answer.message = std::get<std::string>(message);
      // Some platforms add a stack trace (string or null); it is ignored.
      if (!stream.AtEnd() && !IsTextOrNull(serializer.ReadValue(&stream))) {
        return std::nullopt;
      }
      break;
    }
    default:
      return std::nullopt;
  }
  if (!stream.AtEnd()) return std::nullopt;
  return answer;
}

}  // namespace

std::optional<Answer> ReadAnswer(const uint8_t* data, size_t size) {
  if (size == 0) return Answer();
  if (data == nullptr) return std::nullopt;
  AnswerStream stream(data, size);
  try {
    return ReadEnvelope(stream);
  } catch (const Overrun&) {
    return std::nullopt;
  }
}

}  // namespace driver
