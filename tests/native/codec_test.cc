// Tests of the standard message and method codec (flutter/standard_codec.h).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "flutter/method_channel.h"
#include "flutter/standard_codec.h"

namespace flutter {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Zeros(size_t n) { return Bytes(n, 0); }

// Copies the value in the host's byte order, so the expected bytes hold on a little-endian host.
Bytes DoubleBytes(double d) {
  Bytes out(8);
  std::memcpy(out.data(), &d, 8);
  return out;
}

std::optional<EncodableValue> Decode(const Bytes& bytes) {
  return DecodeMessage(bytes.data(), bytes.size());
}

// --- Exact bytes of every type
// ------------------------------------------------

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
       EncodableValue(EncodableList{int32_t{1}, "a", EncodableValue()}),
       {12, 3, 3, 1, 0, 0, 0, 7, 1, 'a', 0}},
      {"double inside list aligned from message start",
       EncodableValue(EncodableList{1.0}),
       Concat({12, 1, 6, 0, 0, 0, 0, 0}, DoubleBytes(1.0))},
      {"map",
       EncodableValue(
           EncodableMap{{"a", EncodableValue()}, {int32_t{1}, true}}),
       // std::map orders int32 (index 2) before string (index 5).
       {13, 2, 3, 1, 0, 0, 0, 1, 7, 1, 'a', 0}},
  };
}

TEST(StandardCodec, ExactBytesForEveryType) {
  for (const ExactCase& c : ExactCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeMessage(c.value), c.bytes);
    std::optional<EncodableValue> decoded = Decode(c.bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.value);
  }
}

TEST(StandardCodec, LargeIntegerDecodesAsString) {
  std::optional<EncodableValue> v = Decode({5, 3, '1', 'f', 'f'});
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, EncodableValue("1ff"));
}

TEST(StandardCodec, WriteValueAlignsFromStartOfBuffer) {
  Bytes out = {0xAA, 0xAA, 0xAA};
  WriteValue(EncodableValue(2.5), &out);
  EXPECT_EQ(out, Concat({0xAA, 0xAA, 0xAA, 6, 0, 0, 0, 0}, DoubleBytes(2.5)));
}

// --- Size forms
// ---------------------------------------------------------------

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
    Bytes bytes = EncodeMessage(EncodableValue(text));
    ASSERT_EQ(bytes.size(), c.header.size() + c.length);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.header.size()), c.header);
    std::optional<EncodableValue> v = Decode(bytes);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(std::get<std::string>(*v), text);

    // Counts of lists use the same forms.
    EncodableList list(c.length);
    Bytes list_bytes = EncodeMessage(EncodableValue(list));
    Bytes list_header = c.header;
    list_header[0] = 12;
    EXPECT_EQ(
        Bytes(list_bytes.begin(), list_bytes.begin() + list_header.size()),
        list_header);
    std::optional<EncodableValue> lv = Decode(list_bytes);
    ASSERT_TRUE(lv.has_value());
    EXPECT_EQ(std::get<EncodableList>(*lv).size(), c.length);
  }
}

TEST(StandardCodec, LongSizeFormAcceptedForSmallSizes) {
  std::optional<EncodableValue> v = Decode({7, 254, 1, 0, 'a'});
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, EncodableValue("a"));
  v = Decode({7, 255, 1, 0, 0, 0, 'b'});
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, EncodableValue("b"));
}

// --- Round trips
// --------------------------------------------------------------

EncodableValue NestedSample() {
  EncodableMap inner{
      {"doubles", std::vector<double>{0.5, -1e300}},
      {EncodableList{int32_t{1}, "k"}, std::vector<float>{1.5f}},
      {int64_t{-7}, EncodableValue()},
      {3.25, std::vector<int64_t>{std::numeric_limits<int64_t>::min()}},
  };
  return EncodableValue(EncodableList{
      EncodableValue(),
      true,
      int32_t{std::numeric_limits<int32_t>::max()},
      int64_t{std::numeric_limits<int64_t>::max()},
      "h\xC3\xA9llo",
      Bytes{0, 1, 2},
      std::vector<int32_t>{-5},
      inner,
      EncodableList{EncodableList{}, EncodableMap{}, 7.0},
  });
}

TEST(StandardCodec, NestedRoundTrip) {
  EncodableValue value = NestedSample();
  Bytes bytes = EncodeMessage(value);
  std::optional<EncodableValue> decoded = Decode(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, value);
  EXPECT_EQ(EncodeMessage(*decoded), bytes);
}

TEST(StandardCodec, DuplicateMapKeysKeepLast) {
  std::optional<EncodableValue> v =
      Decode({13, 2, 7, 1, 'a', 3, 1, 0, 0, 0, 7, 1, 'a', 3, 2, 0, 0, 0});
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, EncodableValue(EncodableMap{{"a", int32_t{2}}}));
}

TEST(StandardCodec, ReadValueAdvancesOffsetOnlyOnSuccess) {
  Bytes bytes = {3, 5, 0, 0, 0, 7, 9};
  size_t offset = 0;
  std::optional<EncodableValue> v =
      ReadValue(bytes.data(), bytes.size(), &offset);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, EncodableValue(int32_t{5}));
  EXPECT_EQ(offset, 5u);
  EXPECT_FALSE(ReadValue(bytes.data(), bytes.size(), &offset).has_value());
  EXPECT_EQ(offset, 5u);
  offset = 100;
  EXPECT_FALSE(ReadValue(bytes.data(), bytes.size(), &offset).has_value());
}

// --- Malformed input
// ----------------------------------------------------------

TEST(StandardCodec, RejectsEveryTruncation) {
  const StandardMethodCodec& codec = StandardMethodCodec::GetInstance();
  auto is_value = [](const Bytes& b) { return Decode(b).has_value(); };
  auto is_call = [&](const Bytes& b) {
    return codec.DecodeMethodCall(b.data(), b.size()) != nullptr;
  };
  auto is_reply = [](const Bytes& b) {
    return !b.empty() && DecodeEnvelope(b.data(), b.size()).has_value();
  };
  EncodableValue details(EncodableMap{{"d", 1.0}});
  struct TruncationCase {
    Bytes full;
    std::function<bool(const Bytes&)> decodes;
  };
  const TruncationCase cases[] = {
      {EncodeMessage(NestedSample()), is_value},
      {codec.EncodeMethodCall(
           MethodCall("m", std::make_unique<EncodableValue>(NestedSample()))),
       is_call},
      {codec.EncodeSuccessEnvelope(&details), is_reply},
      {codec.EncodeErrorEnvelope("code", "message", &details), is_reply},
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
    EXPECT_FALSE(Decode(bytes).has_value());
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
  EXPECT_FALSE(Decode(bytes).has_value());
}

// Builds `depth` lists, each the only element of the one around it, with the innermost one empty:
// depth 3 gives 12, 1, 12, 1, 12, 0. The depth must be at least 1, since the innermost list is
// added in any case.
Bytes NestedLists(int depth) {
  Bytes bytes;
  for (int i = 0; i < depth - 1; ++i) bytes.insert(bytes.end(), {12, 1});
  bytes.insert(bytes.end(), {12, 0});
  return bytes;
}

TEST(StandardCodec, NestingLimit) {
  EXPECT_TRUE(Decode(NestedLists(kMaxNestingDepth)).has_value());
  EXPECT_FALSE(Decode(NestedLists(kMaxNestingDepth + 1)).has_value());
  EXPECT_FALSE(Decode(NestedLists(1000000)).has_value());

  // Maps count too: a map value nested in lists.
  Bytes bytes = NestedLists(kMaxNestingDepth);
  bytes.back() = 1;
  bytes.insert(bytes.end(), {13, 0});
  EXPECT_FALSE(Decode(bytes).has_value());
  bytes = NestedLists(kMaxNestingDepth - 1);
  bytes.back() = 1;
  bytes.insert(bytes.end(), {13, 0});
  EXPECT_TRUE(Decode(bytes).has_value());
}

// --- Method calls
// ---------------------------------------------------------------

TEST(StandardMethodCodec, EncodesAndDecodesCalls) {
  const StandardMethodCodec& codec = StandardMethodCodec::GetInstance();
  Bytes bytes = codec.EncodeMethodCall(MethodCall("foo", nullptr));
  EXPECT_EQ(bytes, (Bytes{7, 3, 'f', 'o', 'o', 0}));
  std::unique_ptr<MethodCall> call =
      codec.DecodeMethodCall(bytes.data(), bytes.size());
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->method_name(), "foo");
  EXPECT_TRUE(call->arguments()->IsNull());

  EncodableValue args = NestedSample();
  bytes = codec.EncodeMethodCall(
      MethodCall("bar", std::make_unique<EncodableValue>(args)));
  call = codec.DecodeMethodCall(bytes.data(), bytes.size());
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->method_name(), "bar");
  EXPECT_EQ(*call->arguments(), args);
}

TEST(StandardMethodCodec, DoubleAfterNamesOfEveryLength) {
  const StandardMethodCodec& codec = StandardMethodCodec::GetInstance();
  for (size_t length = 0; length <= 9; ++length) {
    SCOPED_TRACE(length);
    std::string name(length, 'n');
    Bytes bytes = codec.EncodeMethodCall(
        MethodCall(name, std::make_unique<EncodableValue>(-0.5)));
    // type 7, size, name, type 6, then padding to 8 from the message start.
    size_t value_at = (3 + length + 7) / 8 * 8;
    Bytes expected = {7, static_cast<uint8_t>(length)};
    expected.insert(expected.end(), name.begin(), name.end());
    expected.push_back(6);
    expected.resize(value_at, 0);
    expected = Concat(expected, DoubleBytes(-0.5));
    EXPECT_EQ(bytes, expected);
    std::unique_ptr<MethodCall> call =
        codec.DecodeMethodCall(bytes.data(), bytes.size());
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(*call->arguments(), EncodableValue(-0.5));
  }
}

TEST(StandardMethodCodec, RejectsMalformedCalls) {
  const StandardMethodCodec& codec = StandardMethodCodec::GetInstance();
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
    EXPECT_EQ(codec.DecodeMethodCall(bytes.data(), bytes.size()), nullptr);
  }
}

// --- Envelopes
// ------------------------------------------------------------------

TEST(StandardMethodCodec, SuccessEnvelopes) {
  const StandardMethodCodec& codec = StandardMethodCodec::GetInstance();
  EXPECT_EQ(codec.EncodeSuccessEnvelope(nullptr), (Bytes{0, 0}));
  EncodableValue five(int32_t{5});
  Bytes bytes = codec.EncodeSuccessEnvelope(&five);
  EXPECT_EQ(bytes, (Bytes{0, 3, 5, 0, 0, 0}));
  std::optional<MethodReply> reply = DecodeEnvelope(bytes.data(), bytes.size());
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, MethodReply::Kind::kSuccess);
  EXPECT_EQ(reply->value, five);

  EncodableValue d(1.0);  // aligned after the envelope byte
  EXPECT_EQ(codec.EncodeSuccessEnvelope(&d),
            Concat({0, 6, 0, 0, 0, 0, 0, 0}, DoubleBytes(1.0)));
}

TEST(StandardMethodCodec, ErrorEnvelopes) {
  const StandardMethodCodec& codec = StandardMethodCodec::GetInstance();
  Bytes bytes = codec.EncodeErrorEnvelope("E", "", nullptr);
  EXPECT_EQ(bytes, (Bytes{1, 7, 1, 'E', 7, 0, 0}));
  std::optional<MethodReply> reply = DecodeEnvelope(bytes.data(), bytes.size());
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->kind, MethodReply::Kind::kError);
  EXPECT_EQ(reply->code, "E");
  EXPECT_EQ(reply->message, std::optional<std::string>(""));
  EXPECT_TRUE(reply->value.IsNull());

  EncodableValue details(EncodableList{"x", int64_t{9}});
  bytes = codec.EncodeErrorEnvelope("code", "msg", &details);
  reply = DecodeEnvelope(bytes.data(), bytes.size());
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->message, std::optional<std::string>("msg"));
  EXPECT_EQ(reply->value, details);
}

TEST(StandardMethodCodec, DecodesEnvelopeVariants) {
  using Kind = MethodReply::Kind;
  struct EnvelopeCase {
    const char* name;
    Bytes bytes;
    bool valid;
    Kind kind;
    std::optional<std::string> message;
  };
  const EnvelopeCase cases[] = {
      {"empty is not implemented", {}, true, Kind::kNotImplemented, {}},
      {"success null", {0, 0}, true, Kind::kSuccess, {}},
      {"error, null message", {1, 7, 1, 'E', 0, 0}, true, Kind::kError, {}},
      {"error, stack trace",
       {1, 7, 1, 'E', 7, 1, 'm', 0, 7, 2, 's', 't'},
       true,
       Kind::kError,
       "m"},
      {"error, null stack trace",
       {1, 7, 1, 'E', 0, 0, 0},
       true,
       Kind::kError,
       {}},
      {"success without value", {0}, false, Kind::kSuccess, {}},
      {"success, trailing byte", {0, 0, 0}, false, Kind::kSuccess, {}},
      {"unknown envelope byte", {2, 0}, false, Kind::kSuccess, {}},
      {"error code not a string", {1, 0, 0, 0}, false, Kind::kError, {}},
      {"error message an integer",
       {1, 7, 1, 'E', 3, 0, 0, 0, 0, 0},
       false,
       Kind::kError,
       {}},
      {"error stack trace an integer",
       {1, 7, 1, 'E', 0, 0, 3, 0, 0, 0, 0},
       false,
       Kind::kError,
       {}},
      {"error, fifth value",
       {1, 7, 1, 'E', 0, 0, 0, 0},
       false,
       Kind::kError,
       {}},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<MethodReply> reply =
        DecodeEnvelope(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(reply.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(reply->kind, c.kind);
    EXPECT_EQ(reply->message, c.message);
    if (c.kind == Kind::kError) {
      EXPECT_EQ(reply->code, "E");
    }
  }
}

// --- Dispatch through the channel helper
// --------------------------------------

TEST(StandardMethodCodec, DispatchAnswersThroughEnvelopes) {
  Bytes answer = {0xEE};
  bool answered = false;
  BinaryReply reply = [&](const uint8_t* data, size_t size) {
    answered = true;
    answer.assign(data, data + size);
  };
  MethodCallHandler handler = [](const MethodCall& call,
                                 std::unique_ptr<MethodResult> result) {
    result->Success(EncodableValue(call.method_name()));
  };

  Bytes bad = {7, 1, 'm'};
  DispatchMethodMessage(handler, bad.data(), bad.size(), reply);
  EXPECT_TRUE(answered);
  EXPECT_TRUE(answer.empty());

  Bytes good = {7, 1, 'm', 0};
  DispatchMethodMessage(handler, good.data(), good.size(), reply);
  EXPECT_EQ(answer, (Bytes{0, 7, 1, 'm'}));
}

// What the process writes to file descriptor 2 while the object lives.
class StandardErrorCapture {
 public:
  StandardErrorCapture() : file_(std::tmpfile()) {
    std::fflush(stderr);
    saved_ = dup(2);
    dup2(fileno(file_), 2);
  }
  ~StandardErrorCapture() {
    Restore();
    std::fclose(file_);
  }
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  std::string Take() {
    Restore();
    std::string text;
    std::rewind(file_);
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) {
      text.push_back(static_cast<char>(c));
    }
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }

  std::FILE* file_;
  int saved_ = -1;
};

// The channel's result sends the first answer only; each later one is
// dropped with a line on standard error.
TEST(StandardMethodCodec, DispatchSendsTheFirstAnswerOnly) {
  std::vector<Bytes> replies;
  BinaryReply reply = [&](const uint8_t* data, size_t size) {
    replies.emplace_back(data, data + size);
  };
  MethodCallHandler handler = [](const MethodCall&,
                                 std::unique_ptr<MethodResult> result) {
    result->Success(EncodableValue(int32_t{1}));
    result->Error("late", "a second answer");
    result->NotImplemented();
  };
  Bytes call = {7, 1, 'm', 0};
  StandardErrorCapture capture;
  DispatchMethodMessage(handler, call.data(), call.size(), reply);
  EXPECT_EQ(capture.Take(),
            "error: a method call was answered more than once\n"
            "error: a method call was answered more than once\n");
  EXPECT_EQ(replies, (std::vector<Bytes>{{0, 3, 1, 0, 0, 0}}));
}

}  // namespace
}  // namespace flutter
