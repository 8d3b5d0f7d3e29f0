// The debug channel: the text reaches the debugger output as it came.
#include "platform/native_window.h"
#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

using flutter::EncodableValue;

TEST_F(BridgeTest, DebugChannelWritesTheTextAsItCame) {
  struct Case {
    EncodableValue arguments;
    std::wstring written;
  };
  const Case cases[] = {
      {Map({{"message", "hello"}}), L"hello"},
      {Map({{"message", "\xE9\x9A\xA7\xE9\x81\x93"}}), L"\x96a7\x9053"},
      // Outside the Basic Multilingual Plane: a surrogate pair each.
      {Map({{"message", "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"}}),
       L"\xD83D\xDE00 \xDBFF\xDFFF"},
      {EncodableValue(), L""},
      {EncodableValue(flutter::EncodableList{EncodableValue("x")}), L""},
      {Map({{"message", int32_t{7}}}), L""},
  };
  for (const Case& c : cases) {
    Answer answer = Await(Call("OutputDebugString", c.arguments, true));
    EXPECT_EQ(answer.kind, Answer::kSuccess);
    EXPECT_FALSE(answer.value.has_value());
    EXPECT_EQ(platform::TakeDebugOutput(), c.written);
  }
  for (const char* name : {"outputDebugString", "OutputDebugStringW", "on"}) {
    EXPECT_EQ(Await(Call(name, Map({{"message", "x"}}), true)).kind,
              Answer::kNotImplemented);
  }
  EXPECT_EQ(platform::TakeDebugOutput(), L"");
}

}  // namespace
}  // namespace brenvo_test
