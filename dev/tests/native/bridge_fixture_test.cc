// The bridge fixture's own checks: they see what they are there to catch.
#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

// The fixture's results see every answer; a second one fails the test.
TEST_F(BridgeTest, ASecondAnswerIsCaught) {
  int id = 0;
  std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result =
      NewResult(&id);
  result->Success();
  EXPECT_EQ(AnsweredTwice(), std::vector<int>{});
  result->Error("late", "a second answer");
  EXPECT_EQ(AnsweredTwice(), std::vector<int>{id});
  EXPECT_EQ(Peek(id).kind, Answer::kSuccess);
  // Shown: leave TearDown's check a clean book.
  std::lock_guard<std::mutex> lock(book_->mutex);
  book_->answers.erase(id);
}

}  // namespace
}  // namespace brenvo_test
