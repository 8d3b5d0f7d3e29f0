// The standard message and method codecs and their serializer.
//
// Decoding is strict: a message is accepted only when it is exactly what the
// codec would write, and one that is not (a read past its end, an unknown
// type byte, bytes left over, lists nested too deeply) decodes to nothing.
// Reading through the codec's own buffer stream, no message can make the
// decoder allocate much more than its own size or recurse without bound.
// Nothing here calls the engine.

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "byte_buffer_streams.h"
#include "include/flutter/encodable_value.h"
#include "include/flutter/method_call.h"
#include "include/flutter/method_result.h"
#include "include/flutter/standard_codec_serializer.h"
#include "include/flutter/standard_message_codec.h"
#include "include/flutter/standard_method_codec.h"

// The wire format is little-endian and the codec copies numbers in host
// order, which is right on every Windows target (x86, x64, ARM64).
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && \
    __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the standard codec assumes a little-endian host"
#endif

namespace flutter {
namespace {

// Type bytes of the standard codec.
enum : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kLargeInt = 5,  // hex text; decoded as a string, never written
  kFloat64 = 6,
  kString = 7,
  kUint8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
  kFloat32List = 14,
};

// First byte of an answer.
constexpr uint8_t kSuccessEnvelope = 0;
constexpr uint8_t kErrorEnvelope = 1;

// Reservation hint for the shallow part of a value (nested parts grow the
// buffer geometrically as they are written).
constexpr size_t kHeaderSlack = 16;

// Elements reserved at once for a list read from a stream of unknown length.
constexpr size_t kUnboundedReserve = 1024;

// std::visit on the variant base: visiting a class derived from std::variant
// is only guaranteed from C++23 on.
const EncodableValue::super& AsVariant(const EncodableValue& value) {
  return value;
}

// The codec's own stream, when the serializer reads through one: its bounds
// let a malformed message fail at the first sign. Any other stream is read
// as the genuine format asks, trusting its length.
ByteBufferStreamReader* BufferReader(ByteStreamReader* stream) {
  return dynamic_cast<ByteBufferStreamReader*>(stream);
}

// A guess at the bytes of `value`, without walking into nested values.
size_t ShallowSizeHint(const EncodableValue& value) {
  return kHeaderSlack +
         std::visit(
             [](const auto& v) -> size_t {
               using V = std::decay_t<decltype(v)>;
               if constexpr (std::is_same_v<V, std::string>) {
                 return v.size();
               } else if constexpr (std::is_same_v<V, EncodableList>) {
                 return v.size() * 2;
               } else if constexpr (std::is_same_v<V, EncodableMap>) {
                 return v.size() * 4;
               } else if constexpr (std::is_same_v<V, std::vector<uint8_t>> ||
                                    std::is_same_v<V, std::vector<int32_t>> ||
                                    std::is_same_v<V, std::vector<int64_t>> ||
                                    std::is_same_v<V, std::vector<double>> ||
                                    std::is_same_v<V, std::vector<float>>) {
                 return v.size() * sizeof(typename V::value_type);
               } else {
                 return 8;
               }
             },
             AsVariant(value));
}

// Reads `count` elements of T as raw bytes into `out` (a string or vector).
template <typename T, typename Container>
void ReadElements(ByteStreamReader* stream, ByteBufferStreamReader* buffer,
                  size_t count, Container* out) {
  if (buffer != nullptr) {
    if (count > buffer->remaining() / sizeof(T)) {
      buffer->Fail();
      return;
    }
    const uint8_t* bytes = buffer->TakeBytes(count * sizeof(T));
    if (sizeof(T) == 1) {
      // Bytes need no alignment: built straight from the message.
      out->assign(reinterpret_cast<const T*>(bytes),
                  reinterpret_cast<const T*>(bytes) + count);
    } else {
      out->resize(count);
      if (count != 0) std::memcpy(&(*out)[0], bytes, count * sizeof(T));
    }
    return;
  }
  // Grown in steps, so that a size claimed by a short message costs no more
  // memory than the bytes the stream really has.
  constexpr size_t kStep = (size_t{1} << 16) / sizeof(T);
  while (out->size() < count) {
    const size_t at = out->size();
    const size_t step = std::min(kStep, count - at);
    out->resize(at + step);
    stream->ReadBytes(reinterpret_cast<uint8_t*>(&(*out)[at]),
                      step * sizeof(T));
  }
}

EncodableValue ReadString(size_t size, ByteStreamReader* stream,
                          ByteBufferStreamReader* buffer) {
  std::string text;
  ReadElements<char>(stream, buffer, size, &text);
  return EncodableValue(std::move(text));
}

template <typename T>
EncodableValue ReadTypedList(size_t count, ByteStreamReader* stream,
                             ByteBufferStreamReader* buffer) {
  // Aligned even when empty: every writer pads.
  if (sizeof(T) > 1) stream->ReadAlignment(sizeof(T));
  std::vector<T> list;
  ReadElements<T>(stream, buffer, count, &list);
  return EncodableValue(std::move(list));
}

EncodableValue ReadList(const StandardCodecSerializer& serializer, size_t count,
                        ByteStreamReader* stream,
                        ByteBufferStreamReader* buffer) {
  EncodableList list;
  if (buffer == nullptr) {
    list.reserve(std::min(count, kUnboundedReserve));
    for (size_t i = 0; i < count; ++i) {
      list.push_back(serializer.ReadValue(stream));
    }
    return EncodableValue(std::move(list));
  }
  ByteBufferStreamReader::NestingScope nesting(buffer);
  // Each element takes at least its type byte.
  if (count > buffer->remaining()) buffer->Fail();
  if (buffer->failed()) return EncodableValue();
  list.reserve(count);
  for (size_t left = count; left != 0; --left) {
    ByteBufferStreamReader::LimitScope limit(buffer, left - 1);
    list.push_back(serializer.ReadValue(stream));
    if (buffer->failed()) return EncodableValue();
  }
  return EncodableValue(std::move(list));
}

// Duplicate keys: the last pair wins, as when a Dart map is built from the
// pairs one by one.
EncodableValue ReadMap(const StandardCodecSerializer& serializer, size_t count,
                       ByteStreamReader* stream,
                       ByteBufferStreamReader* buffer) {
  EncodableMap map;
  if (buffer == nullptr) {
    for (size_t i = 0; i < count; ++i) {
      EncodableValue key = serializer.ReadValue(stream);
      map.insert_or_assign(std::move(key), serializer.ReadValue(stream));
    }
    return EncodableValue(std::move(map));
  }
  ByteBufferStreamReader::NestingScope nesting(buffer);
  // Each pair takes at least a key type byte and a value type byte.
  if (count > buffer->remaining() / 2) buffer->Fail();
  if (buffer->failed()) return EncodableValue();
  for (size_t left = count; left != 0; --left) {
    const size_t reserved_after = 2 * (left - 1);
    EncodableValue key;
    {
      ByteBufferStreamReader::LimitScope limit(buffer, reserved_after + 1);
      key = serializer.ReadValue(stream);
    }
    EncodableValue value;
    if (!buffer->failed()) {
      ByteBufferStreamReader::LimitScope limit(buffer, reserved_after);
      value = serializer.ReadValue(stream);
    }
    if (buffer->failed()) return EncodableValue();
    map.insert_or_assign(map.end(), std::move(key), std::move(value));
  }
  return EncodableValue(std::move(map));
}

// Absent values (no arguments, no result, no details) travel as null.
void WriteValueOrNull(const StandardCodecSerializer& serializer,
                      const EncodableValue* value, ByteStreamWriter* stream) {
  if (value != nullptr) {
    serializer.WriteValue(*value, stream);
  } else {
    serializer.WriteValue(EncodableValue(), stream);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// StandardCodecSerializer

StandardCodecSerializer::StandardCodecSerializer() = default;

StandardCodecSerializer::~StandardCodecSerializer() = default;

const StandardCodecSerializer& StandardCodecSerializer::GetInstance() {
  static const StandardCodecSerializer instance;
  return instance;
}

EncodableValue StandardCodecSerializer::ReadValue(
    ByteStreamReader* stream) const {
  const uint8_t type = stream->ReadByte();
  return ReadValueOfType(type, stream);
}

EncodableValue StandardCodecSerializer::ReadValueOfType(
    uint8_t type, ByteStreamReader* stream) const {
  ByteBufferStreamReader* buffer = BufferReader(stream);
  switch (type) {
    case kNull:
      return EncodableValue();
    case kTrue:
      return EncodableValue(true);
    case kFalse:
      return EncodableValue(false);
    case kInt32:
      return EncodableValue(stream->ReadInt32());
    case kInt64:
      return EncodableValue(stream->ReadInt64());
    case kFloat64:
      stream->ReadAlignment(8);
      return EncodableValue(stream->ReadDouble());
    case kLargeInt:
    case kString:
      return ReadString(ReadSize(stream), stream, buffer);
    case kUint8List:
      return ReadTypedList<uint8_t>(ReadSize(stream), stream, buffer);
    case kInt32List:
      return ReadTypedList<int32_t>(ReadSize(stream), stream, buffer);
    case kInt64List:
      return ReadTypedList<int64_t>(ReadSize(stream), stream, buffer);
    case kFloat64List:
      return ReadTypedList<double>(ReadSize(stream), stream, buffer);
    case kFloat32List:
      return ReadTypedList<float>(ReadSize(stream), stream, buffer);
    case kList:
      return ReadList(*this, ReadSize(stream), stream, buffer);
    case kMap:
      return ReadMap(*this, ReadSize(stream), stream, buffer);
    default:
      break;
  }
  // Reserved (15-127), or an extension type (128 and up) that a subclass
  // did not take.
  if (buffer != nullptr) {
    buffer->Fail();
  } else {
    std::cerr << "error: unknown type " << static_cast<int>(type)
              << " in a standard codec message" << std::endl;
  }
  return EncodableValue();
}

size_t StandardCodecSerializer::ReadSize(ByteStreamReader* stream) const {
  const uint8_t first = stream->ReadByte();
  if (first < 254) return first;
  if (first == 254) {
    uint16_t size = 0;
    stream->ReadBytes(reinterpret_cast<uint8_t*>(&size), sizeof(size));
    return size;
  }
  uint32_t size = 0;
  stream->ReadBytes(reinterpret_cast<uint8_t*>(&size), sizeof(size));
  return size;
}

void StandardCodecSerializer::WriteSize(size_t size,
                                        ByteStreamWriter* stream) const {
  if (size < 254) {
    stream->WriteByte(static_cast<uint8_t>(size));
  } else if (size <= 0xFFFF) {
    stream->WriteByte(254);
    const uint16_t value = static_cast<uint16_t>(size);
    stream->WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(value));
  } else if (size <= 0xFFFFFFFFu) {
    stream->WriteByte(255);
    const uint32_t value = static_cast<uint32_t>(size);
    stream->WriteBytes(reinterpret_cast<const uint8_t*>(&value), sizeof(value));
  } else {
    // Not representable on the wire; truncating would misframe the rest of
    // the message.
    throw std::length_error("standard codec: size above 2^32-1");
  }
}

void StandardCodecSerializer::WriteValue(const EncodableValue& value,
                                         ByteStreamWriter* stream) const {
  const auto write_typed_list = [this, stream](uint8_t type, const auto& list) {
    using T = typename std::decay_t<decltype(list)>::value_type;
    stream->WriteByte(type);
    WriteSize(list.size(), stream);
    // Padded even when empty: every reader aligns.
    if (sizeof(T) > 1) stream->WriteAlignment(sizeof(T));
    if (!list.empty()) {
      stream->WriteBytes(reinterpret_cast<const uint8_t*>(list.data()),
                         list.size() * sizeof(T));
    }
  };
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          stream->WriteByte(kNull);
        } else if constexpr (std::is_same_v<V, bool>) {
          stream->WriteByte(v ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<V, int32_t>) {
          stream->WriteByte(kInt32);
          stream->WriteInt32(v);
        } else if constexpr (std::is_same_v<V, int64_t>) {
          stream->WriteByte(kInt64);
          stream->WriteInt64(v);
        } else if constexpr (std::is_same_v<V, double>) {
          stream->WriteByte(kFloat64);
          stream->WriteAlignment(8);
          stream->WriteDouble(v);
        } else if constexpr (std::is_same_v<V, std::string>) {
          stream->WriteByte(kString);
          WriteSize(v.size(), stream);
          if (!v.empty()) {
            stream->WriteBytes(reinterpret_cast<const uint8_t*>(v.data()),
                               v.size());
          }
        } else if constexpr (std::is_same_v<V, std::vector<uint8_t>>) {
          write_typed_list(kUint8List, v);
        } else if constexpr (std::is_same_v<V, std::vector<int32_t>>) {
          write_typed_list(kInt32List, v);
        } else if constexpr (std::is_same_v<V, std::vector<int64_t>>) {
          write_typed_list(kInt64List, v);
        } else if constexpr (std::is_same_v<V, std::vector<double>>) {
          write_typed_list(kFloat64List, v);
        } else if constexpr (std::is_same_v<V, std::vector<float>>) {
          write_typed_list(kFloat32List, v);
        } else if constexpr (std::is_same_v<V, EncodableList>) {
          stream->WriteByte(kList);
          WriteSize(v.size(), stream);
          for (const EncodableValue& element : v) WriteValue(element, stream);
        } else if constexpr (std::is_same_v<V, EncodableMap>) {
          stream->WriteByte(kMap);
          WriteSize(v.size(), stream);
          for (const auto& pair : v) {
            WriteValue(pair.first, stream);
            WriteValue(pair.second, stream);
          }
        } else {
          static_assert(std::is_same_v<V, CustomEncodableValue>,
                        "every alternative is written");
          std::cerr << "error: a custom value needs a serializer that writes "
                       "it; nothing was written"
                    << std::endl;
        }
      },
      AsVariant(value));
}

// ---------------------------------------------------------------------------
// StandardMessageCodec

StandardMessageCodec::StandardMessageCodec(
    const StandardCodecSerializer* serializer)
    : serializer_(serializer) {}

StandardMessageCodec::~StandardMessageCodec() = default;

const StandardMessageCodec& StandardMessageCodec::GetInstance(
    const StandardCodecSerializer* serializer) {
  if (serializer == nullptr) {
    serializer = &StandardCodecSerializer::GetInstance();
  }
  static std::mutex mutex;
  static std::map<const StandardCodecSerializer*,
                  std::unique_ptr<StandardMessageCodec>>
      instances;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<StandardMessageCodec>& instance = instances[serializer];
  if (!instance) instance.reset(new StandardMessageCodec(serializer));
  return *instance;
}

std::unique_ptr<EncodableValue> StandardMessageCodec::DecodeMessageInternal(
    const uint8_t* binary_message, const size_t message_size) const {
  ByteBufferStreamReader stream(binary_message, message_size);
  EncodableValue value = serializer_->ReadValue(&stream);
  if (!stream.at_end()) return nullptr;
  return std::make_unique<EncodableValue>(std::move(value));
}

std::unique_ptr<std::vector<uint8_t>>
StandardMessageCodec::EncodeMessageInternal(
    const EncodableValue& message) const {
  auto bytes = std::make_unique<std::vector<uint8_t>>();
  bytes->reserve(ShallowSizeHint(message));
  ByteBufferStreamWriter stream(bytes.get());
  serializer_->WriteValue(message, &stream);
  return bytes;
}

// ---------------------------------------------------------------------------
// StandardMethodCodec

StandardMethodCodec::StandardMethodCodec(
    const StandardCodecSerializer* serializer)
    : serializer_(serializer) {}

StandardMethodCodec::~StandardMethodCodec() = default;

const StandardMethodCodec& StandardMethodCodec::GetInstance(
    const StandardCodecSerializer* serializer) {
  if (serializer == nullptr) {
    serializer = &StandardCodecSerializer::GetInstance();
  }
  static std::mutex mutex;
  static std::map<const StandardCodecSerializer*,
                  std::unique_ptr<StandardMethodCodec>>
      instances;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<StandardMethodCodec>& instance = instances[serializer];
  if (!instance) instance.reset(new StandardMethodCodec(serializer));
  return *instance;
}

std::unique_ptr<MethodCall<EncodableValue>>
StandardMethodCodec::DecodeMethodCallInternal(const uint8_t* message,
                                              size_t message_size) const {
  // The name must be a string value proper: a "large integer" also reads as
  // text but is no method name.
  if (message == nullptr || message_size == 0 || message[0] != kString) {
    return nullptr;
  }
  ByteBufferStreamReader stream(message, message_size);
  EncodableValue name = serializer_->ReadValue(&stream);
  auto arguments =
      std::make_unique<EncodableValue>(serializer_->ReadValue(&stream));
  const auto* method_name = std::get_if<std::string>(&name);
  if (!stream.at_end() || method_name == nullptr) return nullptr;
  return std::make_unique<MethodCall<EncodableValue>>(*method_name,
                                                      std::move(arguments));
}

std::unique_ptr<std::vector<uint8_t>>
StandardMethodCodec::EncodeMethodCallInternal(
    const MethodCall<EncodableValue>& method_call) const {
  const EncodableValue* arguments = method_call.arguments();
  auto bytes = std::make_unique<std::vector<uint8_t>>();
  bytes->reserve(method_call.method_name().size() +
                 (arguments ? ShallowSizeHint(*arguments) : 1) + kHeaderSlack);
  ByteBufferStreamWriter stream(bytes.get());
  serializer_->WriteValue(EncodableValue(method_call.method_name()), &stream);
  WriteValueOrNull(*serializer_, arguments, &stream);
  return bytes;
}

std::unique_ptr<std::vector<uint8_t>>
StandardMethodCodec::EncodeSuccessEnvelopeInternal(
    const EncodableValue* result) const {
  auto bytes = std::make_unique<std::vector<uint8_t>>();
  bytes->reserve(result ? ShallowSizeHint(*result) : 2);
  ByteBufferStreamWriter stream(bytes.get());
  stream.WriteByte(kSuccessEnvelope);
  WriteValueOrNull(*serializer_, result, &stream);
  return bytes;
}

std::unique_ptr<std::vector<uint8_t>>
StandardMethodCodec::EncodeErrorEnvelopeInternal(
    const std::string& error_code, const std::string& error_message,
    const EncodableValue* error_details) const {
  auto bytes = std::make_unique<std::vector<uint8_t>>();
  bytes->reserve(error_code.size() + error_message.size() +
                 (error_details ? ShallowSizeHint(*error_details) : 1) +
                 kHeaderSlack);
  ByteBufferStreamWriter stream(bytes.get());
  stream.WriteByte(kErrorEnvelope);
  serializer_->WriteValue(EncodableValue(error_code), &stream);
  // An empty message travels as null.
  serializer_->WriteValue(
      error_message.empty() ? EncodableValue() : EncodableValue(error_message),
      &stream);
  WriteValueOrNull(*serializer_, error_details, &stream);
  return bytes;
}

bool StandardMethodCodec::DecodeAndProcessResponseEnvelopeInternal(
    const uint8_t* response, size_t response_size,
    MethodResult<EncodableValue>* result) const {
  if (response_size == 0) {
    result->NotImplemented();
    return true;
  }
  ByteBufferStreamReader stream(response, response_size);
  switch (stream.ReadByte()) {
    case kSuccessEnvelope: {
      EncodableValue value = serializer_->ReadValue(&stream);
      if (!stream.at_end()) return false;
      if (value.IsNull()) {
        result->Success();
      } else {
        result->Success(value);
      }
      return true;
    }
    case kErrorEnvelope: {
      EncodableValue code = serializer_->ReadValue(&stream);
      EncodableValue message = serializer_->ReadValue(&stream);
      EncodableValue details = serializer_->ReadValue(&stream);
      // Some platforms add a stack trace (string or null); it is ignored.
      if (!stream.failed() && !stream.at_end()) {
        EncodableValue stack_trace = serializer_->ReadValue(&stream);
        if (!stack_trace.IsNull() &&
            !std::holds_alternative<std::string>(stack_trace)) {
          return false;
        }
      }
      const auto* code_text = std::get_if<std::string>(&code);
      const auto* message_text = std::get_if<std::string>(&message);
      if (!stream.at_end() || code_text == nullptr ||
          (message_text == nullptr && !message.IsNull())) {
        return false;
      }
      const std::string message_or_empty =
          message_text ? *message_text : std::string();
      if (details.IsNull()) {
        result->Error(*code_text, message_or_empty);
      } else {
        result->Error(*code_text, message_or_empty, details);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace flutter
