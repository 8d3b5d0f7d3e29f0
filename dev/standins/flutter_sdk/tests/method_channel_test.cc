// Tests of the stand-in client wrapper's channels: what a method channel
// does with the messages it receives and the answers it gets.

#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/method_channel.h>
#include <flutter/method_result_functions.h>
#include <flutter/standard_method_codec.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "testing/captured_standard_error.h"
#include "testing/fake_messenger.h"

namespace flutter {
namespace {

using brenvo_test::CapturedStandardError;
using brenvo_test::FakeMessenger;

using Bytes = std::vector<uint8_t>;

constexpr char kChannel[] = "test/channel";

const StandardMethodCodec& Codec() {
  return StandardMethodCodec::GetInstance();
}

Bytes EncodedCall(const std::string& name) {
  return *Codec().EncodeMethodCall(MethodCall<>(name, nullptr));
}

TEST(MethodChannel, MessageThatIsNoCallIsAnsweredEmptyWithoutTheHandler) {
  FakeMessenger messenger;
  MethodChannel<> channel(&messenger, kChannel, &Codec());
  int handled = 0;
  channel.SetMethodCallHandler(
      [&](const MethodCall<>& call, std::unique_ptr<MethodResult<>> result) {
        ++handled;
        result->Success(EncodableValue(call.method_name()));
      });

  EXPECT_EQ(messenger.Deliver(kChannel, {7, 1, 'm'}),
            std::vector<Bytes>{Bytes{}});
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(messenger.Deliver(kChannel, EncodedCall("m")),
            std::vector<Bytes>{Bytes({0, 7, 1, 'm'})});
  EXPECT_EQ(handled, 1);

  // A null handler unregisters the channel.
  channel.SetMethodCallHandler(nullptr);
  EXPECT_EQ(messenger.handlers.count(kChannel), 0u);
}

TEST(MethodChannel, OnlyTheFirstAnswerIsSent) {
  const std::function<void(MethodResult<>&)> second_answers[] = {
      [](MethodResult<>& r) { r.Success(); },
      [](MethodResult<>& r) { r.Error("late", "again"); },
      [](MethodResult<>& r) { r.NotImplemented(); },
  };
  for (const auto& second : second_answers) {
    FakeMessenger messenger;
    MethodChannel<> channel(&messenger, kChannel, &Codec());
    channel.SetMethodCallHandler(
        [&](const MethodCall<>&, std::unique_ptr<MethodResult<>> result) {
          result->Success(EncodableValue(true));
          second(*result);
        });
    CapturedStandardError error;
    EXPECT_EQ(messenger.Deliver(kChannel, EncodedCall("m")),
              std::vector<Bytes>{Bytes({0, 1})});
    EXPECT_EQ(error.text(),
              "error: a method call was answered more than once\n");
  }
}

TEST(MethodChannel, ResultDestroyedUnansweredSendsNothing) {
  FakeMessenger messenger;
  MethodChannel<> channel(&messenger, kChannel, &Codec());
  channel.SetMethodCallHandler(
      [](const MethodCall<>&, std::unique_ptr<MethodResult<>>) {});
  CapturedStandardError error;
  EXPECT_TRUE(messenger.Deliver(kChannel, EncodedCall("m")).empty());
}

TEST(MethodChannel, InvokeMethodHandsTheDecodedAnswerToItsResult) {
  EncodableValue details(EncodableList{EncodableValue("d")});
  struct AnswerCase {
    const char* name;
    Bytes answer;
    std::string outcome;  // what the result saw
  };
  const AnswerCase cases[] = {
      {"empty", {}, "not implemented"},
      {"undecodable", {2}, "not implemented"},
      {"success without a value", {0, 0}, "success none"},
      {"success", {0, 3, 5, 0, 0, 0}, "success 5"},
      {"error", *Codec().EncodeErrorEnvelope("E", "m", &details),
       "error E/m details"},
      {"error, null message, no details",
       {1, 7, 1, 'E', 0, 0},
       "error E/ none"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMessenger messenger;
    MethodChannel<> channel(&messenger, kChannel, &Codec());
    std::vector<std::string> seen;
    auto result = std::make_unique<MethodResultFunctions<>>(
        [&](const EncodableValue* value) {
          seen.push_back(value ? "success " +
                                     std::to_string(std::get<int32_t>(*value))
                               : "success none");
        },
        [&](const std::string& code, const std::string& message,
            const EncodableValue* error_details) {
          EXPECT_TRUE(error_details == nullptr || *error_details == details);
          seen.push_back("error " + code + "/" + message +
                         (error_details ? " details" : " none"));
        },
        [&] { seen.push_back("not implemented"); });
    channel.InvokeMethod("ask", std::make_unique<EncodableValue>(int32_t{1}),
                         std::move(result));

    ASSERT_EQ(messenger.sent.size(), 1u);
    EXPECT_EQ(messenger.sent[0].first, kChannel);
    std::unique_ptr<MethodCall<>> sent =
        Codec().DecodeMethodCall(messenger.sent[0].second);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->method_name(), "ask");
    EXPECT_EQ(*sent->arguments(), EncodableValue(int32_t{1}));

    messenger.last_reply(c.answer.data(), c.answer.size());
    EXPECT_EQ(seen, std::vector<std::string>{c.outcome});
  }
}

}  // namespace
}  // namespace flutter
