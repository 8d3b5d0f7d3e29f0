// "init": the engine's details and its loop, once, and the answer only when
// the loop returns.
#include "bridge/tunnel_state.h"
#include "bridge/worker.h"
#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

using flutter::EncodableValue;
using Names = std::vector<std::string>;
using Args = std::vector<std::string>;

struct InitCase {
  const char* label;
  EncodableValue arguments;
  Args texts;
};

// Six distinct texts, so that any two passed in each other's place show.
TEST_F(BridgeTest, InitCallsTheEngineOnceWithSixTexts) {
  const InitCase cases[] = {
      {"six texts",
       Map({{"app", "brenvo"},
            {"device_name", "desk-7"},
            {"device_brand", "Contoso"},
            {"device_model", "X1"},
            {"device_os_version", "10.0.19045"},
            {"data_path", "C:\\data"}}),
       {"brenvo", "desk-7", "Contoso", "X1", "10.0.19045", "C:\\data"}},
      {"missing and not strings",
       Map({{"app", "brenvo"},
            {"device_name", int32_t{3}},
            {"device_brand", true},
            {"data_path", "C:\\data"}}),
       {"brenvo", "", "", "", "", "C:\\data"}},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    LoadFakeEngine();
    Answer first = Run("init", c.arguments);
    EXPECT_EQ(first.kind, Answer::kSuccess);
    EXPECT_FALSE(first.value.has_value());
    std::vector<EngineCall> calls = EngineCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, c.texts);
    EXPECT_EQ(calls[1].name, "op_tunnel_and_proxy_loop");
    Answer again = Run("init", c.arguments);
    EXPECT_EQ(again.code, "already_init");
    EXPECT_EQ(again.message,
              "Initialization has already been completed. Please ensure that "
              "the operation is not repeated.");
    EXPECT_EQ(EngineCalls().size(), 2u);
  }
}

TEST_F(BridgeTest, InitWithoutTunnelInitCallsOnlyTheLoop) {
  LoadFakeEngine({"op_tunnel_init"});
  EXPECT_EQ(Run("init").kind, Answer::kSuccess);
  EXPECT_EQ(EngineCallNames(), (Names{"op_tunnel_and_proxy_loop"}));
}

TEST_F(BridgeTest, InitCompletesOnlyWhenTheLoopReturns) {
  LoadFakeEngine();
  LoopGate().Close();
  const int id = Call("init");
  ASSERT_TRUE(LoopGate().AwaitHeld(1));
  EXPECT_FALSE(brenvo::EngineInitialised());
  EXPECT_EQ(Peek(id).count, 0);
  LoopGate().Open();
  EXPECT_EQ(Await(id).kind, Answer::kSuccess);
  EXPECT_TRUE(brenvo::EngineInitialised());
  EXPECT_GT(brenvo::TunnelState().init_settle_deadline.load(), 0);
}

// A second "init" while the first is still on its worker is refused: the
// engine gets its details and its loop once.
TEST_F(BridgeTest, AnInitWhileAnotherIsInFlightIsRefused) {
  LoadFakeEngine();
  LoopGate().Close();
  const int first = Call("init");
  const int second = Call("init");
  EXPECT_EQ(Peek(second).code, "already_init");
  LoopGate().Open();
  EXPECT_EQ(Await(first).kind, Answer::kSuccess);
  AwaitAll();
  EXPECT_EQ(EngineCallNames(),
            (Names{"op_tunnel_init", "op_tunnel_and_proxy_loop"}));
}

TEST_F(BridgeTest, AnInitWhoseWorkerCannotStartLetsTheNextOneThrough) {
  LoadFakeEngine();
  brenvo::FailNextThreadStartsForTesting(2);  // the refresh, then the worker
  EXPECT_EQ(Run("init").code, brenvo::kThreadStartFailedCode);
  EXPECT_EQ(Run("init").kind, Answer::kSuccess);
}

}  // namespace
}  // namespace brenvo_test
