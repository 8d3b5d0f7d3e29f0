// The crash guard's decision: which off entry point a crashing process
// calls, and that nothing switches anything after it has taken the state.
#include "bridge/crash_switch_off.h"

#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

using flutter::EncodableValue;
using Names = std::vector<std::string>;

enum class Stage {
  kNothing,       // no "on" was ever sent
  kOn,            // the mode is on
  kInEngine,      // the switch-on is inside op_tunnel_on / op_proxy_on
  kBeforeEngine,  // the switch-on still sends its options
};

struct CrashCase {
  const char* label;
  Stage stage;
  const char* use_proxy;
  std::vector<std::string> missing;
  const char* off_entry;  // null: the guard calls nothing
  // The switching calls from then on, the guard's off included: a held
  // switch-on is recorded once it passes its gate, after the off.
  std::vector<std::string> switches;
};

TEST_F(BridgeTest, ACrashTakesTheStateAndNamesTheModesOffEntry) {
  const CrashCase cases[] = {
      {"nothing on", Stage::kNothing, "", {}, nullptr, {}},
      {"tunnel on", Stage::kOn, "", {}, "op_tunnel_off", {"op_tunnel_off"}},
      {"proxy on", Stage::kOn, "1", {}, "op_proxy_off", {"op_proxy_off"}},
      {"tunnel inside the engine",
       Stage::kInEngine,
       "",
       {},
       "op_tunnel_off",
       {"op_tunnel_off", "op_tunnel_on"}},
      {"proxy inside the engine",
       Stage::kInEngine,
       "1",
       {},
       "op_proxy_off",
       {"op_proxy_off", "op_proxy_on"}},
      {"switch-on not in the engine",
       Stage::kBeforeEngine,
       "",
       {},
       nullptr,
       {}},
      {"no off export", Stage::kOn, "", {"op_tunnel_off"}, nullptr, {}},
  };
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    LoadFakeEngine(c.missing);
    int on = 0;
    const EncodableValue arguments =
        Map({{"useProxy", c.use_proxy}, {"tlsMode", "held"}});
    if (c.stage == Stage::kOn) Run("on", arguments);
    if (c.stage == Stage::kInEngine) {
      SwitchOnGate().Close();
      on = Call("on", arguments);
      ASSERT_TRUE(SwitchOnGate().AwaitHeld(1));
    }
    if (c.stage == Stage::kBeforeEngine) {
      FakeBehaviour().held_option_value = "held";
      OptionGate().Close();
      on = Call("on", arguments);
      ASSERT_TRUE(OptionGate().AwaitHeld(1));
    }
    ClearEngineCalls();

    const brenvo::VoidFn off = brenvo::TakeOverSwitchForCrash();
    if (c.off_entry == nullptr) {
      EXPECT_EQ(off, nullptr);
    } else {
      ASSERT_NE(off, nullptr);
      off();
      EXPECT_EQ(EngineCallNames(), Names{c.off_entry});
    }

    // From here on nothing else switches: a switch-on in flight ends
    // without a second off (or, not yet in the engine, without reaching
    // it), "on" and "off" are refused.
    SwitchOnGate().Open();
    OptionGate().Open();
    if (on != 0) Await(on);
    EXPECT_EQ(Run("on").code, "already_tunnel_on");
    EXPECT_EQ(Run("off").code, "already_tunnel_off");
    ASSERT_TRUE(Settle());
    Names switches;  // the options the switch-on in flight still sent
    for (const std::string& name : EngineCallNames()) {
      if (name != "op_tunnel_option") switches.push_back(name);
    }
    EXPECT_EQ(switches, c.switches);
  }
}

}  // namespace
}  // namespace brenvo_test
