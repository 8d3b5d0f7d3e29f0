// Tests of the stand-in client wrapper's standard codecs: the message codec,
// the method codec and the serializer beneath them.

#include <flutter/byte_streams.h>
#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/method_result_functions.h>
#include <flutter/standard_codec_serializer.h>
#include <flutter/standard_message_codec.h>
#include <flutter/standard_method_codec.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace flutter {
namespace {

using Bytes = std::vector<uint8_t>;
using Call = MethodCall<EncodableValue>;

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

Bytes DoubleBytes(double d) {
  Bytes out(8);
  std::memcpy(out.data(), &d, 8);
  return out;
}

const StandardMethodCodec& MethodCodec() {
  return StandardMethodCodec::GetInstance();
}

Bytes Encode(const EncodableValue& value) {
  return *StandardMessageCodec::GetInstance().EncodeMessage(value);
}

std::unique_ptr<EncodableValue> Decode(const Bytes& bytes) {
  return StandardMessageCodec::GetInstance().DecodeMessage(bytes.data(),
                                                           bytes.size());
}

Bytes EncodeCall(const std::string& name,
                 std::unique_ptr<EncodableValue> arguments) {
  return *MethodCodec().EncodeMethodCall(Call(name, std::move(arguments)));
}

// An answer as DecodeAndProcessResponseEnvelope hands it over.
struct Reply {
  enum Kind { kSuccess, kError, kNotImplemented } kind = kNotImplemented;
  bool has_value = false;  // success value or error details given
  EncodableValue value;
  std::string code;
  std::string message;
};

// Nothing when the codec refuses the bytes; it must then not have touched
// the result, and otherwise have called it exactly once.
std::optional<Reply> DecodeReply(const Bytes& bytes) {
  Reply reply;
  int calls = 0;
  MethodResultFunctions<> result(
      [&](const EncodableValue* value) {
        ++calls;
        reply.kind = Reply::kSuccess;
        reply.has_value = value != nullptr;
        if (value) reply.value = *value;
      },
      [&](const std::string& code, const std::string& message,
          const EncodableValue* details) {
        ++calls;
        reply.kind = Reply::kError;
        reply.code = code;
        reply.message = message;
        reply.has_value = details != nullptr;
        if (details) reply.value = *details;
      },
      [&] {
        ++calls;
        reply.kind = Reply::kNotImplemented;
      });
  const bool decoded = MethodCodec().DecodeAndProcessResponseEnvelope(
      bytes.data(), bytes.size(), &result);
  EXPECT_EQ(calls, decoded ? 1 : 0);
  if (!decoded) return std::nullopt;
  return reply;
}

// --- Exact bytes of every type ---------------------------------------------

struct ExactCase {
  const char* name;
  EncodableValue value;
  Bytes bytes;
};

std::vector<ExactCase> ExactCases() {
  return {
      {"null", EncodableValue(), {0}},
      {"true", EncodableValue(true), {1}},
      {"false", EncodableValue(false), {2}},
      {"int32", EncodableValue(int32_t{-2}), {3, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"int64 small stays 64-bit",
       EncodableValue(int64_t{1}),
       {4, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"int64",
       EncodableValue(int64_t{0x0102030405060708}),
       {4, 8, 7, 6, 5, 4, 3, 2, 1}},
      {"float64 aligned to 8", EncodableValue(1.0),
       Concat(Concat({6}, Zeros(7)), DoubleBytes(1.0))},
      {"string", EncodableValue("hi"), {7, 2, 'h', 'i'}},
      {"empty string", EncodableValue(""), {7, 0}},
      {"uint8 list", EncodableValue(Bytes{1, 2, 255}), {8, 3, 1, 2, 255}},
      {"int32 list",
       EncodableValue(std::vector<int32_t>{1, -1}),
       {9, 2, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"empty int32 list",
       EncodableValue(std::vector<int32_t>{}),
       {9, 0, 0, 0}},
      {"int64 list",
       EncodableValue(std::vector<int64_t>{2}),
       {10, 1, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"float64 list", EncodableValue(std::vector<double>{1.0}),
       Concat({11, 1, 0, 0, 0, 0, 0, 0}, DoubleBytes(1.0))},
      {"empty float64 list padded",
       EncodableValue(std::vector<double>{}),
       {11, 0, 0, 0, 0, 0, 0, 0}},
      {"float32 list",
       EncodableValue(std::vector<float>{1.0f}),
       {14, 1, 0, 0, 0x00, 0x00, 0x80, 0x3F}},
      {"list",
       EncodableValue(EncodableList{EncodableValue(int32_t{1}),
                                    EncodableValue("a"), EncodableValue()}),
       {12, 3, 3, 1, 0, 0, 0, 7, 1, 'a', 0}},
      {"double inside list aligned from message start",
       EncodableValue(EncodableList{EncodableValue(1.0)}),
       Concat({12, 1, 6, 0, 0, 0, 0, 0}, DoubleBytes(1.0))},
      {"map",
       EncodableValue(
           EncodableMap{{EncodableValue("a"), EncodableValue()},
                        {EncodableValue(int32_t{1}), EncodableValue(true)}}),
       // The map orders int32 (index 2) before string (index 5).
       {13, 2, 3, 1, 0, 0, 0, 1, 7, 1, 'a', 0}},
  };
}

TEST(StandardCodec, ExactBytesForEveryType) {
  for (const ExactCase& c : ExactCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encode(c.value), c.bytes);
    std::unique_ptr<EncodableValue> decoded = Decode(c.bytes);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(*decoded, c.value);
  }
}

TEST(StandardCodec, LargeIntegerDecodesAsString) {
  std::unique_ptr<EncodableValue> v = Decode({5, 3, '1', 'f', 'f'});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, EncodableValue("1ff"));
}

// --- Size forms -------------------------------------------------------------

TEST(StandardCodec, SizeFormsAtBoundaries) {
  struct SizeCase {
    size_t length;
    Bytes header;  // type byte then size
  };
  const SizeCase cases[] = {
      {253, {7, 253}},
      {254, {7, 254, 254, 0}},
      {65535, {7, 254, 0xFF, 0xFF}},
      {65536, {7, 255, 0, 0, 1, 0}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'x');
    Bytes bytes = Encode(EncodableValue(text));
    ASSERT_EQ(bytes.size(), c.header.size() + c.length);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.header.size()), c.header);
    std::unique_ptr<EncodableValue> v = Decode(bytes);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::get<std::string>(*v), text);

    // Counts of lists use the same forms.
    EncodableList list(c.length);
    Bytes list_bytes = Encode(EncodableValue(list));
    Bytes list_header = c.header;
    list_header[0] = 12;
    EXPECT_EQ(
        Bytes(list_bytes.begin(), list_bytes.begin() + list_header.size()),
        list_header);
    std::unique_ptr<EncodableValue> lv = Decode(list_bytes);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(std::get<EncodableList>(*lv).size(), c.length);
  }
}

TEST(StandardCodec, LongSizeFormAcceptedForSmallSizes) {
  std::unique_ptr<EncodableValue> v = Decode({7, 254, 1, 0, 'a'});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, EncodableValue("a"));
  v = Decode({7, 255, 1, 0, 0, 0, 'b'});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, EncodableValue("b"));
}

// --- Round trips ------------------------------------------------------------

EncodableValue NestedSample() {
  EncodableMap inner{
      {EncodableValue("doubles"),
       EncodableValue(std::vector<double>{0.5, -1e300})},
      {EncodableValue(
           EncodableList{EncodableValue(int32_t{1}), EncodableValue("k")}),
       EncodableValue(std::vector<float>{1.5f})},
      {EncodableValue(int64_t{-7}), EncodableValue()},
      {EncodableValue(3.25), EncodableValue(std::vector<int64_t>{
                                 std::numeric_limits<int64_t>::min()})},
  };
  return EncodableValue(EncodableList{
      EncodableValue(),
      EncodableValue(true),
      EncodableValue(int32_t{std::numeric_limits<int32_t>::max()}),
      EncodableValue(int64_t{std::numeric_limits<int64_t>::max()}),
      EncodableValue("h\xC3\xA9llo"),
      EncodableValue(Bytes{0, 1, 2}),
      EncodableValue(std::vector<int32_t>{-5}),
      EncodableValue(inner),
      EncodableValue(EncodableList{EncodableValue(EncodableList{}),
                                   EncodableValue(EncodableMap{}),
                                   EncodableValue(7.0)}),
  });
}

TEST(StandardCodec, NestedRoundTrip) {
  EncodableValue value = NestedSample();
  Bytes bytes = Encode(value);
  std::unique_ptr<EncodableValue> decoded = Decode(bytes);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(*decoded, value);
  EXPECT_EQ(Encode(*decoded), bytes);
}

TEST(StandardCodec, DuplicateMapKeysKeepLast) {
  std::unique_ptr<EncodableValue> v =
      Decode({13, 2, 7, 1, 'a', 3, 1, 0, 0, 0, 7, 1, 'a', 3, 2, 0, 0, 0});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(*v, EncodableValue(EncodableMap{
                    {EncodableValue("a"), EncodableValue(int32_t{2})}}));
}

// A stream of the caller's own: what a serializer subclass or another
// program (the interface driver) reads and writes through.
class VectorStream : public ByteStreamReader, public ByteStreamWriter {
 public:
  explicit VectorStream(Bytes bytes = {}) : bytes_(std::move(bytes)) {}

  uint8_t ReadByte() override { return bytes_.at(position_++); }
  void ReadBytes(uint8_t* buffer, size_t length) override {
    for (size_t i = 0; i < length; ++i) buffer[i] = ReadByte();
  }
  void ReadAlignment(uint8_t alignment) override {
    while (position_ % alignment != 0) ReadByte();
  }
  void WriteByte(uint8_t byte) override { bytes_.push_back(byte); }
  void WriteBytes(const uint8_t* bytes, size_t length) override {
    bytes_.insert(bytes_.end(), bytes, bytes + length);
  }
  void WriteAlignment(uint8_t alignment) override {
    while (bytes_.size() % alignment != 0) bytes_.push_back(0);
  }

  const Bytes& bytes() const { return bytes_; }
  size_t position() const { return position_; }

 private:
  Bytes bytes_;
  size_t position_ = 0;
};

TEST(StandardCodecSerializer, ReadsAndWritesThroughAnyStream) {
  const StandardCodecSerializer& serializer =
      StandardCodecSerializer::GetInstance();
  // Alignment counts from the stream's first byte, whatever it holds.
  VectorStream out(Bytes{0xAA, 0xAA, 0xAA});
  serializer.WriteValue(EncodableValue(2.5), &out);
  EXPECT_EQ(out.bytes(),
            Concat({0xAA, 0xAA, 0xAA, 6, 0, 0, 0, 0}, DoubleBytes(2.5)));

  // One value is read and the rest left in the stream.
  VectorStream in(Concat(Encode(NestedSample()), {3, 1, 0, 0, 0}));
  EXPECT_EQ(serializer.ReadValue(&in), NestedSample());
  EXPECT_EQ(serializer.ReadValue(&in), EncodableValue(int32_t{1}));
  EXPECT_EQ(in.position(), in.bytes().size());
}

// --- Malformed input --------------------------------------------------------

TEST(StandardCodec, RejectsEveryTruncation) {
  auto is_value = [](const Bytes& b) { return Decode(b) != nullptr; };
  auto is_call = [](const Bytes& b) {
    return MethodCodec().DecodeMethodCall(b.data(), b.size()) != nullptr;
  };
  // Empty is a valid answer (not implemented); no other prefix is.
  auto is_reply = [](const Bytes& b) {
    return !b.empty() && DecodeReply(b).has_value();
  };
  EncodableValue details(
      EncodableMap{{EncodableValue("d"), EncodableValue(1.0)}});
  struct TruncationCase {
    Bytes full;
    std::function<bool(const Bytes&)> decodes;
  };
  const TruncationCase cases[] = {
      {Encode(NestedSample()), is_value},
      {EncodeCall("m", std::make_unique<EncodableValue>(NestedSample())),
       is_call},
      {*MethodCodec().EncodeSuccessEnvelope(&details), is_reply},
      {*MethodCodec().EncodeErrorEnvelope("code", "message", &details),
       is_reply},
  };
  for (const TruncationCase& c : cases) {
    ASSERT_TRUE(c.decodes(c.full));
    for (size_t n = 0; n < c.full.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "prefix " << n);
      // Copied so that a sanitizer sees any read past the prefix.
      Bytes prefix(c.full.begin(), c.full.begin() + n);
      EXPECT_FALSE(c.decodes(prefix));
    }
  }
}

TEST(StandardCodec, RejectsMalformedValues) {
  const Bytes cases[] = {
      {},
      {15},
      {127},
      {128},
      {255},
      {12, 2, 0, 15},                    // unknown type inside a list
      {0, 0},                            // trailing byte
      {7, 255, 0xFF, 0xFF, 0xFF, 0xFF},  // huge claimed sizes
      {8, 255, 0xFF, 0xFF, 0xFF, 0xFF},
      {9, 255, 0xFF, 0xFF, 0xFF, 0xFF},
      {10, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
      {11, 255, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
      {14, 255, 0x00, 0x00, 0x00, 0x40, 0, 0},  // 2^30 floats: 2^32 bytes
      {12, 255, 0xFF, 0xFF, 0xFF, 0xFF},
      {13, 255, 0xFF, 0xFF, 0xFF, 0xFF},
      {12, 2, 0},      // list count above the bytes left
      {13, 1, 0},      // map pair without a value
      {7, 254, 0xFF},  // truncated size
  };
  for (const Bytes& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(Decode(bytes), nullptr);
  }
}

TEST(StandardCodec, NestedListsCannotAmplifyClaimedCounts) {
  // 200 lists, each claiming 60000 elements, followed by 60000 bytes: every
  // claim fits the message on its own, but not next to its enclosing lists.
  Bytes bytes;
  for (int i = 0; i < 200; ++i) {
    bytes.insert(bytes.end(), {12, 254, 0x60, 0xEA});
  }
  bytes.resize(bytes.size() + 60000, 0);
  EXPECT_EQ(Decode(bytes), nullptr);
}

// The depth the stand-in codec accepts.
constexpr int kMaxNestingDepth = 256;

Bytes NestedLists(int depth) {
  Bytes bytes;
  for (int i = 0; i < depth - 1; ++i) bytes.insert(bytes.end(), {12, 1});
  bytes.insert(bytes.end(), {12, 0});
  return bytes;
}

TEST(StandardCodec, NestingLimit) {
  EXPECT_NE(Decode(NestedLists(kMaxNestingDepth)), nullptr);
  EXPECT_EQ(Decode(NestedLists(kMaxNestingDepth + 1)), nullptr);
  EXPECT_EQ(Decode(NestedLists(1000000)), nullptr);

  // Maps count too: a map value nested in lists.
  Bytes bytes = NestedLists(kMaxNestingDepth);
  bytes.back() = 1;
  bytes.insert(bytes.end(), {13, 0});
  EXPECT_EQ(Decode(bytes), nullptr);
  bytes = NestedLists(kMaxNestingDepth - 1);
  bytes.back() = 1;
  bytes.insert(bytes.end(), {13, 0});
  EXPECT_NE(Decode(bytes), nullptr);
}

// --- Method calls -----------------------------------------------------------

TEST(StandardMethodCodec, EncodesAndDecodesCalls) {
  Bytes bytes = EncodeCall("foo", nullptr);
  EXPECT_EQ(bytes, (Bytes{7, 3, 'f', 'o', 'o', 0}));
  std::unique_ptr<Call> call =
      MethodCodec().DecodeMethodCall(bytes.data(), bytes.size());
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->method_name(), "foo");
  // No arguments decode as the null value, never as no value.
  ASSERT_NE(call->arguments(), nullptr);
  EXPECT_TRUE(call->arguments()->IsNull());

  EncodableValue args = NestedSample();
  bytes = EncodeCall("bar", std::make_unique<EncodableValue>(args));
  call = MethodCodec().DecodeMethodCall(bytes);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->method_name(), "bar");
  EXPECT_EQ(*call->arguments(), args);
}

TEST(StandardMethodCodec, DoubleAfterNamesOfEveryLength) {
  for (size_t length = 0; length <= 9; ++length) {
    SCOPED_TRACE(length);
    std::string name(length, 'n');
    Bytes bytes = EncodeCall(name, std::make_unique<EncodableValue>(-0.5));
    // type 7, size, name, type 6, then padding to 8 from the message start.
    size_t value_at = (3 + length + 7) / 8 * 8;
    Bytes expected = {7, static_cast<uint8_t>(length)};
    expected.insert(expected.end(), name.begin(), name.end());
    expected.push_back(6);
    expected.resize(value_at, 0);
    expected = Concat(expected, DoubleBytes(-0.5));
    EXPECT_EQ(bytes, expected);
    std::unique_ptr<Call> call =
        MethodCodec().DecodeMethodCall(bytes.data(), bytes.size());
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(*call->arguments(), EncodableValue(-0.5));
  }
}

TEST(StandardMethodCodec, RejectsMalformedCalls) {
  const Bytes cases[] = {
      {},
      {7, 1, 'm'},         // no argument value
      {7, 1, 'm', 0, 0},   // trailing byte
      {0, 0},              // name is null
      {3, 1, 0, 0, 0, 0},  // name is an integer
      {5, 1, 'f', 0},      // name is a large integer
      {7, 1, 'm', 20},     // unknown argument type
  };
  for (const Bytes& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(MethodCodec().DecodeMethodCall(bytes.data(), bytes.size()),
              nullptr);
  }
}

// --- Envelopes --------------------------------------------------------------

TEST(StandardMethodCodec, SuccessEnvelopes) {
  EXPECT_EQ(*MethodCodec().EncodeSuccessEnvelope(), (Bytes{0, 0}));
  EncodableValue five(int32_t{5});
  Bytes bytes = *MethodCodec().EncodeSuccessEnvelope(&five);
  EXPECT_EQ(bytes, (Bytes{0, 3, 5, 0, 0, 0}));
  std::optional<Reply> reply = DecodeReply(bytes);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, Reply::kSuccess);
  EXPECT_EQ(reply->value, five);

  EncodableValue d(1.0);  // aligned after the envelope byte
  EXPECT_EQ(*MethodCodec().EncodeSuccessEnvelope(&d),
            Concat({0, 6, 0, 0, 0, 0, 0, 0}, DoubleBytes(1.0)));
}

TEST(StandardMethodCodec, ErrorEnvelopes) {
  // An empty message travels as null.
  Bytes bytes = *MethodCodec().EncodeErrorEnvelope("E");
  EXPECT_EQ(bytes, (Bytes{1, 7, 1, 'E', 0, 0}));
  std::optional<Reply> reply = DecodeReply(bytes);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, Reply::kError);
  EXPECT_EQ(reply->code, "E");
  EXPECT_EQ(reply->message, "");
  EXPECT_FALSE(reply->has_value);

  EncodableValue details(
      EncodableList{EncodableValue("x"), EncodableValue(int64_t{9})});
  bytes = *MethodCodec().EncodeErrorEnvelope("code", "msg", &details);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 11),
            (Bytes{1, 7, 4, 'c', 'o', 'd', 'e', 7, 3, 'm', 's'}));
  reply = DecodeReply(bytes);
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->message, "msg");
  EXPECT_EQ(reply->value, details);
}

TEST(StandardMethodCodec, DecodesEnvelopeVariants) {
  struct EnvelopeCase {
    const char* name;
    Bytes bytes;
    bool valid;
    Reply::Kind kind;
    std::string message;
  };
  const EnvelopeCase cases[] = {
      {"empty is not implemented", {}, true, Reply::kNotImplemented, ""},
      {"success null", {0, 0}, true, Reply::kSuccess, ""},
      {"error, null message", {1, 7, 1, 'E', 0, 0}, true, Reply::kError, ""},
      {"error, stack trace",
       {1, 7, 1, 'E', 7, 1, 'm', 0, 7, 2, 's', 't'},
       true,
       Reply::kError,
       "m"},
      {"error, null stack trace",
       {1, 7, 1, 'E', 0, 0, 0},
       true,
       Reply::kError,
       ""},
      {"success without value", {0}, false, Reply::kSuccess, ""},
      {"success, trailing byte", {0, 0, 0}, false, Reply::kSuccess, ""},
      {"unknown envelope byte", {2, 0}, false, Reply::kSuccess, ""},
      {"error code not a string", {1, 0, 0, 0}, false, Reply::kError, ""},
      {"error message an integer",
       {1, 7, 1, 'E', 3, 0, 0, 0, 0, 0},
       false,
       Reply::kError,
       ""},
      {"error stack trace an integer",
       {1, 7, 1, 'E', 0, 0, 3, 0, 0, 0, 0},
       false,
       Reply::kError,
       ""},
      {"error, fifth value",
       {1, 7, 1, 'E', 0, 0, 0, 0},
       false,
       Reply::kError,
       ""},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Reply> reply = DecodeReply(c.bytes);
    ASSERT_EQ(reply.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(reply->kind, c.kind);
    EXPECT_EQ(reply->message, c.message);
    // A null success value or null details arrive as none.
    EXPECT_FALSE(reply->has_value);
    if (c.kind == Reply::kError) {
      EXPECT_EQ(reply->code, "E");
    }
  }
}

}  // namespace
}  // namespace flutter
