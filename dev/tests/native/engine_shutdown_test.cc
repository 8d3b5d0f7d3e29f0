// The shutdown on the way out: the mode that is on switched off, then the
// engine told to exit; a switch-on in flight waited for, or cancelled
// before it reaches the engine.
#include "bridge/engine_shutdown.h"

#include <algorithm>
#include <thread>

#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

using flutter::EncodableValue;
using Names = std::vector<std::string>;

struct ShutdownCase {
  const char* label;
  const char* on_proxy;  // null: never switched on
  std::vector<std::string> missing;
  Names expected;
};

TEST_F(BridgeTest, ShutdownSwitchesOffThenExits) {
  const ShutdownCase cases[] = {
      {"never on", nullptr, {}, {"op_tunnel_exit"}},
      {"tunnel on", "", {}, {"op_tunnel_off", "op_tunnel_exit"}},
      {"proxy on", "1", {}, {"op_proxy_off", "op_tunnel_exit"}},
      {"no exit export", "", {"op_tunnel_exit"}, {"op_tunnel_off"}},
      {"no off export", "", {"op_tunnel_off"}, {"op_tunnel_exit"}},
  };
  for (const ShutdownCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    LoadFakeEngine(c.missing);
    if (c.on_proxy != nullptr) Run("on", Map({{"useProxy", c.on_proxy}}));
    ClearEngineCalls();
    brenvo::EngineShutdown();
    EXPECT_EQ(EngineCallNames(), c.expected);
  }
}

// The shutdown waits for a switch-on in flight and then switches it off.
TEST_F(BridgeTest, TheShutdownSwitchesOffASwitchOnInFlight) {
  LoadFakeEngine();
  SwitchOnGate().Close();
  const int on = Call("on");
  ASSERT_TRUE(SwitchOnGate().AwaitHeld(1));
  std::thread shutdown(brenvo::EngineShutdown);
  // A shutdown that does not wait calls op_tunnel_exit now; give it the
  // time to (only a broken one can use it).
  WaitFor(
      [] {
        const Names names = EngineCallNames();
        return std::count(names.begin(), names.end(), "op_tunnel_exit") > 0;
      },
      std::chrono::milliseconds(200));
  SwitchOnGate().Open();
  shutdown.join();
  EXPECT_EQ(Await(on).value, EncodableValue(int32_t{0}));
  EXPECT_EQ(EngineCallNames(),
            (Names{"op_tunnel_option", "op_tunnel_option", "op_tunnel_on",
                   "op_tunnel_off", "op_tunnel_exit"}));
  EXPECT_EQ(ModesLeftOn(), Names{});
}

// The exit neither waits for nor lets into the engine a switch-on that has
// not reached it yet.
TEST_F(BridgeTest, TheShutdownCancelsASwitchOnNotYetInTheEngine) {
  LoadFakeEngine();
  FakeBehaviour().held_option_value = "held";
  OptionGate().Close();
  const int on = Call("on", Map({{"tlsMode", "held"}}));
  ASSERT_TRUE(OptionGate().AwaitHeld(1));
  brenvo::EngineShutdown();  // returns with the switch-on still held
  EXPECT_EQ(EngineCallNames().back(), "op_tunnel_exit");
  OptionGate().Open();
  const Answer cancelled = Await(on);
  EXPECT_EQ(cancelled.code, "tunnel_shut_down");
  EXPECT_EQ(cancelled.message,
            "The tunnel was shut down before it switched on");
  const Names names = EngineCallNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "op_tunnel_on"), 0);
  EXPECT_EQ(Run("get_status").value, EncodableValue(false));
  // The next "on" is carried out as usual.
  EXPECT_EQ(Run("on").value, EncodableValue(int32_t{0}));
}

TEST_F(BridgeTest, ShutdownBeforeTheEngineIsLoadedCallsNothing) {
  brenvo::EngineShutdown();
  EXPECT_TRUE(EngineCalls().empty());
}

}  // namespace
}  // namespace brenvo_test
