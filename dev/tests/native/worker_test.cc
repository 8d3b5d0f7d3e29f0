// The call workers: a call whose thread cannot start is answered at once.
#include "bridge/worker.h"

#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

TEST_F(BridgeTest, AWorkerThatCannotStartIsAnsweredWithAnError) {
  LoadFakeEngine();
  brenvo::FailNextThreadStartsForTesting(1);
  const int id = Call("get_device_id");
  Answer answer = Peek(id);
  EXPECT_EQ(answer.kind, Answer::kError);
  EXPECT_EQ(answer.code, brenvo::kThreadStartFailedCode);
  EXPECT_EQ(answer.message, brenvo::kThreadStartFailedMessage);
  EXPECT_TRUE(EngineCalls().empty());
  // The next call gets its thread as usual.
  EXPECT_EQ(Run("get_device_id").kind, Answer::kSuccess);
}

}  // namespace
}  // namespace brenvo_test
