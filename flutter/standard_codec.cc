#include "flutter/standard_codec.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

// The wire format is little-endian and the codec copies numbers in host
// order, which is right on every Windows target (x86, x64, ARM64).
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && \
    __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the standard codec assumes a little-endian host"
#endif

namespace flutter {
namespace {

// Type bytes of the standard message codec.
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

// Envelope bytes of the standard method codec.
constexpr uint8_t kSuccessEnvelope = 0;
constexpr uint8_t kErrorEnvelope = 1;

// Reservation hint for the shallow part of a value (the nested parts grow the
// buffer geometrically as they are written).
constexpr size_t kHeaderSlack = 16;

// std::visit on the variant base: visiting a class derived from std::variant
// is only guaranteed from C++23 (P2162) on.
const EncodableVariant& AsVariant(const EncodableValue& value) { return value; }

// ---------------------------------------------------------------------------
// Writing

void AppendBytes(std::vector<uint8_t>& out, const void* bytes, size_t count) {
  if (count == 0) return;
  const uint8_t* begin = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), begin, begin + count);
}

template <typename T>
void AppendScalar(std::vector<uint8_t>& out, T value) {
  static_assert(std::is_trivially_copyable<T>::value, "raw copy");
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out.insert(out.end(), raw, raw + sizeof(T));
}

// Zero bytes up to the next multiple of `alignment`, counted from the first
// byte of the message (out's first byte).
void AppendPadding(std::vector<uint8_t>& out, size_t alignment) {
  size_t remainder = out.size() % alignment;
  if (remainder != 0) out.insert(out.end(), alignment - remainder, uint8_t{0});
}

void AppendSize(std::vector<uint8_t>& out, size_t size) {
  if (size < 254) {
    out.push_back(static_cast<uint8_t>(size));
  } else if (size <= 0xFFFF) {
    out.push_back(254);
    AppendScalar(out, static_cast<uint16_t>(size));
  } else if (size <= 0xFFFFFFFFu) {
    out.push_back(255);
    AppendScalar(out, static_cast<uint32_t>(size));
  } else {
    // Not representable on the wire; silently truncating would misframe the
    // rest of the message.
    throw std::length_error("standard codec: size above 2^32-1");
  }
}

template <typename T>
void AppendTypedList(std::vector<uint8_t>& out, uint8_t type,
                     const std::vector<T>& list) {
  out.push_back(type);
  AppendSize(out, list.size());
  // Padding is written even for an empty list: every reader aligns
  // unconditionally.
  if (sizeof(T) > 1) AppendPadding(out, sizeof(T));
  AppendBytes(out, list.data(), list.size() * sizeof(T));
}

// Recursion follows the value's own nesting; values written by the host are
// built by the host, so their depth is not bounded here.
struct ValueWriter {
  std::vector<uint8_t>& out;

  void operator()(const std::monostate&) const { out.push_back(kNull); }
  void operator()(bool value) const { out.push_back(value ? kTrue : kFalse); }
  void operator()(int32_t value) const {
    out.push_back(kInt32);
    AppendScalar(out, value);
  }
  void operator()(int64_t value) const {
    out.push_back(kInt64);
    AppendScalar(out, value);
  }
  void operator()(double value) const {
    out.push_back(kFloat64);
    AppendPadding(out, 8);
    AppendScalar(out, value);
  }
  void operator()(const std::string& value) const {
    out.push_back(kString);
    AppendSize(out, value.size());
    AppendBytes(out, value.data(), value.size());
  }
  void operator()(const std::vector<uint8_t>& value) const {
    AppendTypedList(out, kUint8List, value);
  }
  void operator()(const std::vector<int32_t>& value) const {
    AppendTypedList(out, kInt32List, value);
  }
  void operator()(const std::vector<int64_t>& value) const {
    AppendTypedList(out, kInt64List, value);
  }
  void operator()(const std::vector<double>& value) const {
    AppendTypedList(out, kFloat64List, value);
  }
  void operator()(const std::vector<float>& value) const {
    AppendTypedList(out, kFloat32List, value);
  }
  void operator()(const EncodableList& value) const {
    out.push_back(kList);
    AppendSize(out, value.size());
    for (const EncodableValue& element : value)
      std::visit(*this, AsVariant(element));
  }
  void operator()(const EncodableMap& value) const {
    out.push_back(kMap);
    AppendSize(out, value.size());
    for (const auto& pair : value) {
      std::visit(*this, AsVariant(pair.first));
      std::visit(*this, AsVariant(pair.second));
    }
  }
};

// An upper-bound-ish guess of the bytes of `value` without walking into
// nested values.
size_t ShallowSizeHint(const EncodableValue& value) {
  struct Hint {
    size_t operator()(const std::string& v) const { return v.size(); }
    size_t operator()(const std::vector<uint8_t>& v) const { return v.size(); }
    size_t operator()(const std::vector<int32_t>& v) const {
      return v.size() * 4;
    }
    size_t operator()(const std::vector<int64_t>& v) const {
      return v.size() * 8;
    }
    size_t operator()(const std::vector<double>& v) const {
      return v.size() * 8;
    }
    size_t operator()(const std::vector<float>& v) const {
      return v.size() * 4;
    }
    size_t operator()(const EncodableList& v) const { return v.size() * 2; }
    size_t operator()(const EncodableMap& v) const { return v.size() * 4; }
    size_t operator()(const std::monostate&) const { return 0; }
    size_t operator()(bool) const { return 0; }
    size_t operator()(int32_t) const { return 4; }
    size_t operator()(int64_t) const { return 8; }
    size_t operator()(double) const { return 8; }
  };
  return kHeaderSlack + std::visit(Hint{}, AsVariant(value));
}

// ---------------------------------------------------------------------------
// Reading
//
// Every read is bounded by a `limit` (an offset into the message, never past
// its end). A list of n values hands each element a limit that keeps one byte
// for every element still to come (two per remaining map pair), so a claimed
// count is checked against the bytes really left and the counts reserved by
// all the lists being read at once never add up to more than the message
// size plus the nesting depth: no message can make the reader allocate much
// more than its own length.

class Reader {
 public:
  Reader(const uint8_t* data, size_t offset) : data_(data), pos_(offset) {}

  size_t position() const { return pos_; }

  // `depth` is the nesting level of the value: 1 at the top, 2 for the
  // elements of a top-level list, and so on. A list or map deeper than
  // kMaxNestingDepth is malformed.
  bool ReadValue(size_t limit, int depth, EncodableValue* out) {
    uint8_t type;
    if (!ReadByte(limit, &type)) return false;
    switch (type) {
      case kNull:
        out->emplace<std::monostate>();
        return true;
      case kTrue:
        out->emplace<bool>(true);
        return true;
      case kFalse:
        out->emplace<bool>(false);
        return true;
      case kInt32:
        return ReadScalarValue<int32_t>(limit, out);
      case kInt64:
        return ReadScalarValue<int64_t>(limit, out);
      case kFloat64:
        return Align(limit, 8) && ReadScalarValue<double>(limit, out);
      case kLargeInt:
      case kString:
        return ReadString(limit, out);
      case kUint8List:
        return ReadTypedList<uint8_t>(limit, out);
      case kInt32List:
        return ReadTypedList<int32_t>(limit, out);
      case kInt64List:
        return ReadTypedList<int64_t>(limit, out);
      case kFloat64List:
        return ReadTypedList<double>(limit, out);
      case kFloat32List:
        return ReadTypedList<float>(limit, out);
      case kList:
        return depth <= kMaxNestingDepth && ReadList(limit, depth, out);
      case kMap:
        return depth <= kMaxNestingDepth && ReadMap(limit, depth, out);
      default:
        return false;  // reserved (15-127) or an extension type (128+)
    }
  }

 private:
  bool ReadByte(size_t limit, uint8_t* byte) {
    if (pos_ >= limit) return false;
    *byte = data_[pos_++];
    return true;
  }

  template <typename T>
  bool ReadScalar(size_t limit, T* value) {
    if (limit - pos_ < sizeof(T)) return false;
    std::memcpy(value, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }

  template <typename T>
  bool ReadScalarValue(size_t limit, EncodableValue* out) {
    T value;
    if (!ReadScalar(limit, &value)) return false;
    out->emplace<T>(value);
    return true;
  }

  bool ReadSize(size_t limit, size_t* size) {
    uint8_t first;
    if (!ReadByte(limit, &first)) return false;
    if (first < 254) {
      *size = first;
    } else if (first == 254) {
      uint16_t value;
      if (!ReadScalar(limit, &value)) return false;
      *size = value;
    } else {
      uint32_t value;
      if (!ReadScalar(limit, &value)) return false;
      *size = value;
    }
    return true;
  }

  // Skips the padding to the next multiple of `alignment` from the start of
  // the message.
  bool Align(size_t limit, size_t alignment) {
    size_t remainder = pos_ % alignment;
    if (remainder == 0) return true;
    size_t padding = alignment - remainder;
    if (limit - pos_ < padding) return false;
    pos_ += padding;
    return true;
  }

  bool ReadString(size_t limit, EncodableValue* out) {
    size_t size;
    if (!ReadSize(limit, &size) || size > limit - pos_) return false;
    const char* text = reinterpret_cast<const char*>(data_ + pos_);
    out->emplace<std::string>(text, size);
    pos_ += size;
    return true;
  }

  template <typename T>
  bool ReadTypedList(size_t limit, EncodableValue* out) {
    size_t count;
    if (!ReadSize(limit, &count)) return false;
    if (sizeof(T) > 1 && !Align(limit, sizeof(T))) return false;
    if (count > (limit - pos_) / sizeof(T)) return false;
    std::vector<T>& list = out->emplace<std::vector<T>>(count);
    if (count != 0) {
      std::memcpy(list.data(), data_ + pos_, count * sizeof(T));
      pos_ += count * sizeof(T);
    }
    return true;
  }

  bool ReadList(size_t limit, int depth, EncodableValue* out) {
    size_t count;
    // Each element takes at least its type byte.
    if (!ReadSize(limit, &count) || count > limit - pos_) return false;
    EncodableList& list = out->emplace<EncodableList>();
    list.reserve(count);
    for (size_t left = count; left != 0; --left) {
      list.emplace_back();
      if (!ReadValue(limit - (left - 1), depth + 1, &list.back())) {
        return false;
      }
    }
    return true;
  }

  // Duplicate keys: the last pair wins, as when a Dart map is built from the
  // pairs one by one (the wire never carries duplicates from a Dart map, so
  // this only settles what a hand-made message means).
  bool ReadMap(size_t limit, int depth, EncodableValue* out) {
    size_t count;
    // Each pair takes at least a key type byte and a value type byte.
    if (!ReadSize(limit, &count) || count > (limit - pos_) / 2) return false;
    EncodableMap& map = out->emplace<EncodableMap>();
    EncodableValue key;
    EncodableValue value;
    for (size_t left = count; left != 0; --left) {
      size_t reserved_after = 2 * (left - 1);
      if (!ReadValue(limit - reserved_after - 1, depth + 1, &key) ||
          !ReadValue(limit - reserved_after, depth + 1, &value)) {
        return false;
      }
      map.insert_or_assign(map.end(), std::move(key), std::move(value));
    }
    return true;
  }

  const uint8_t* data_;
  size_t pos_;
};

bool ReadWholeValue(const uint8_t* data, size_t size, size_t* offset,
                    EncodableValue* out) {
  if (data == nullptr && size != 0) return false;
  if (*offset > size) return false;
  Reader reader(data, *offset);
  if (!reader.ReadValue(size, 1, out)) return false;
  *offset = reader.position();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Messages

void WriteValue(const EncodableValue& value, std::vector<uint8_t>* out) {
  std::visit(ValueWriter{*out}, AsVariant(value));
}

std::optional<EncodableValue> ReadValue(const uint8_t* data, size_t size,
                                        size_t* offset) {
  std::optional<EncodableValue> value(std::in_place);
  // *offset is left unchanged when the bytes are malformed.
  if (!ReadWholeValue(data, size, offset, &*value)) return std::nullopt;
  return value;
}

std::vector<uint8_t> EncodeMessage(const EncodableValue& value) {
  std::vector<uint8_t> out;
  out.reserve(ShallowSizeHint(value));
  WriteValue(value, &out);
  return out;
}

std::optional<EncodableValue> DecodeMessage(const uint8_t* data, size_t size) {
  std::optional<EncodableValue> value(std::in_place);
  size_t offset = 0;
  if (!ReadWholeValue(data, size, &offset, &*value) || offset != size) {
    return std::nullopt;
  }
  return value;
}

// ---------------------------------------------------------------------------
// Method calls and envelopes

const StandardMethodCodec& StandardMethodCodec::GetInstance() {
  static const StandardMethodCodec instance;
  return instance;
}

std::vector<uint8_t> StandardMethodCodec::EncodeMethodCall(
    const MethodCall& call) const {
  const EncodableValue* arguments = call.arguments();
  std::vector<uint8_t> out;
  out.reserve(call.method_name().size() +
              (arguments ? ShallowSizeHint(*arguments) : 1) + kHeaderSlack);
  ValueWriter{out}(call.method_name());
  if (arguments) {
    WriteValue(*arguments, &out);
  } else {
    out.push_back(kNull);
  }
  return out;
}

std::unique_ptr<MethodCall> StandardMethodCodec::DecodeMethodCall(
    const uint8_t* data, size_t size) const {
  // The name must be a string value proper (type 7): a "large integer" (5)
  // also decodes as text but is not a method name.
  if (size == 0 || data == nullptr || data[0] != kString) return nullptr;
  Reader reader(data, 0);
  EncodableValue name;
  auto arguments = std::make_unique<EncodableValue>();
  if (!reader.ReadValue(size, 1, &name) ||
      !reader.ReadValue(size, 1, arguments.get()) ||
      reader.position() != size) {
    return nullptr;
  }
  return std::make_unique<MethodCall>(std::move(std::get<std::string>(name)),
                                      std::move(arguments));
}

std::vector<uint8_t> StandardMethodCodec::EncodeSuccessEnvelope(
    const EncodableValue* result) const {
  std::vector<uint8_t> out;
  out.reserve(result ? ShallowSizeHint(*result) : 2);
  out.push_back(kSuccessEnvelope);
  if (result) {
    WriteValue(*result, &out);
  } else {
    out.push_back(kNull);
  }
  return out;
}

std::vector<uint8_t> StandardMethodCodec::EncodeErrorEnvelope(
    const std::string& code, const std::string& message,
    const EncodableValue* details) const {
  std::vector<uint8_t> out;
  out.reserve(code.size() + message.size() +
              (details ? ShallowSizeHint(*details) : 1) + kHeaderSlack);
  out.push_back(kErrorEnvelope);
  ValueWriter writer{out};
  writer(code);
  // Always a string: the empty message stays the empty string, not null.
  writer(message);
  if (details) {
    WriteValue(*details, &out);
  } else {
    out.push_back(kNull);
  }
  return out;
}

std::optional<MethodReply> DecodeEnvelope(const uint8_t* data, size_t size) {
  MethodReply reply;
  if (size == 0) {
    reply.kind = MethodReply::Kind::kNotImplemented;
    return reply;
  }
  if (data == nullptr) return std::nullopt;
  Reader reader(data, 1);
  switch (data[0]) {
    case kSuccessEnvelope:
      if (!reader.ReadValue(size, 1, &reply.value)) return std::nullopt;
      reply.kind = MethodReply::Kind::kSuccess;
      break;
    case kErrorEnvelope: {
      EncodableValue code;
      EncodableValue message;
      if (!reader.ReadValue(size, 1, &code) ||
          !std::holds_alternative<std::string>(code) ||
          !reader.ReadValue(size, 1, &message) ||
          !(message.IsNull() || std::holds_alternative<std::string>(message)) ||
          !reader.ReadValue(size, 1, &reply.value)) {
        return std::nullopt;
      }
      // Some platforms add a stack trace (string or null); it is ignored.
      if (reader.position() != size) {
        EncodableValue stack_trace;
        if (!reader.ReadValue(size, 1, &stack_trace) ||
            !(stack_trace.IsNull() ||
              std::holds_alternative<std::string>(stack_trace))) {
          return std::nullopt;
        }
      }
      reply.kind = MethodReply::Kind::kError;
      reply.code = std::move(std::get<std::string>(code));
      if (!message.IsNull()) {
        reply.message = std::move(std::get<std::string>(message));
      }
      break;
    }
    default:
      return std::nullopt;
  }
  if (reader.position() != size) return std::nullopt;
  return reply;
}

}  // namespace flutter
