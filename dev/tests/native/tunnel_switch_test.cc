// Switching the tunnel on and off: what a switch-on sends, the mode and its
// off entry point, and switches that overlap each other, an "off" or the
// engine's exit.
#include <algorithm>
#include <functional>
#include <thread>

#include "bridge/engine_shutdown.h"
#include "bridge/tunnel_state.h"
#include "bridge/worker.h"
#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

using flutter::EncodableValue;
using Names = std::vector<std::string>;
using Args = std::vector<std::string>;

TEST_F(BridgeTest, FirstOnSendsBothModesEvenEmptyAndTheSecondNeither) {
  LoadFakeEngine();
  EXPECT_EQ(Run("on").value, EncodableValue(int32_t{0}));
  EXPECT_EQ(EngineCallNames(),
            (Names{"op_tunnel_option", "op_tunnel_option", "op_tunnel_on"}));
  EXPECT_EQ(OptionsSent(),
            (std::vector<Args>{{"TLSMode", ""}, {"DNSMode", ""}}));
  EXPECT_EQ(Run("get_status").value, EncodableValue(true));
  EXPECT_EQ(Run("off").kind, Answer::kSuccess);
  EXPECT_EQ(Run("get_status").value, EncodableValue(false));
  ClearEngineCalls();
  Run("on");
  EXPECT_EQ(EngineCallNames(), (Names{"op_tunnel_on"}));
}

TEST_F(BridgeTest, OnSendsEveryCidrPieceUntrimmedInOrder) {
  LoadFakeEngine();
  Run("set_cidr_rules", Map({{"cidrRules", "10.0.0.0/8,, 192.168.0.0/16,"}}));
  Run("on", Map({{"tlsMode", "t"}, {"dnsMode", "d"}}));
  EXPECT_EQ(OptionsSent(),
            (std::vector<Args>{{"TLSMode", "t"},
                               {"DNSMode", "d"},
                               {"CIDRRules", "10.0.0.0/8"},
                               {"CIDRRules", " 192.168.0.0/16"}}));
  Run("off");
  ClearEngineCalls();
  // Rules are sent on every "on", without comparison; changed modes only.
  Run("on", Map({{"tlsMode", "t"}, {"dnsMode", "x"}}));
  EXPECT_EQ(OptionsSent(),
            (std::vector<Args>{{"DNSMode", "x"},
                               {"CIDRRules", "10.0.0.0/8"},
                               {"CIDRRules", " 192.168.0.0/16"}}));
}

struct ModeCase {
  const char* label;
  EncodableValue arguments;
  std::vector<std::string> missing;
  const char* on_entry;
  const char* off_entry;
};

TEST_F(BridgeTest, ModeChoiceAndTheMatchingOffEntry) {
  const ModeCase cases[] = {
      {"no useProxy", Map({}), {}, "op_tunnel_on", "op_tunnel_off"},
      {"useProxy false in words",
       Map({{"useProxy", "false"}}),
       {},
       "op_proxy_on",
       "op_proxy_off"},
      {"useProxy as a boolean",
       Map({{"useProxy", true}}),
       {},
       "op_tunnel_on",
       "op_tunnel_off"},
      {"no op_tunnel_on",
       Map({}),
       {"op_tunnel_on"},
       "op_proxy_on",
       "op_proxy_off"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    LoadFakeEngine(c.missing);
    EXPECT_EQ(Run("on", c.arguments).value, EncodableValue(int32_t{0}));
    EXPECT_EQ(EngineCallNames().back(), c.on_entry);
    EXPECT_EQ(Run("on").code, "already_tunnel_on");
    EXPECT_EQ(Run("off").kind, Answer::kSuccess);
    EXPECT_EQ(EngineCallNames().back(), c.off_entry);
  }
}

TEST_F(BridgeTest, NonZeroTunnelStatusIsASuccessThatLeavesTheTunnelOff) {
  LoadFakeEngine();
  FakeBehaviour().tunnel_on_status = 5;
  EXPECT_EQ(Run("on").value, EncodableValue(int32_t{5}));
  EXPECT_EQ(Run("get_status").value, EncodableValue(false));
  EXPECT_EQ(Run("off").code, "already_tunnel_off");
}

TEST_F(BridgeTest, MissingSwitchEntriesAreSymbolErrors) {
  LoadFakeEngine({"op_proxy_on", "op_tunnel_off", "op_tunnel_exit"});
  Answer proxy = Run("on", Map({{"useProxy", "1"}}));
  EXPECT_EQ(proxy.code, "symbol_not_found");
  EXPECT_EQ(proxy.message, "Failed to lookup tunnel on symbols");
  EXPECT_EQ(Run("get_status").value, EncodableValue(false));
  Run("on");
  Answer off = Run("off");
  EXPECT_EQ(off.message, "Failed to lookup tunnel off symbols");
  EXPECT_EQ(Run("get_status").value, EncodableValue(true));
  EXPECT_EQ(Run("tunnel_exit").message, "Failed to lookup TunnelExit symbol");
}

TEST_F(BridgeTest, TunnelExitLeavesTheStateAlone) {
  LoadFakeEngine();
  Run("on");
  EXPECT_EQ(Run("tunnel_exit").kind, Answer::kSuccess);
  EXPECT_EQ(Run("get_status").value, EncodableValue(true));
}

// The first "on" after "init" switches on no earlier than the deadline (the
// engine's switch-on, not the answer); the deadline is then consumed.
TEST_F(BridgeTest, FirstOnAfterInitWaitsOutTheSettlingTime) {
  LoadFakeEngine();
  const int64_t deadline =
      brenvo::MonotonicNanoseconds() + 200'000'000;  // 0.2 s
  brenvo::TunnelState().init_settle_deadline = deadline;
  Run("on");
  const std::vector<EngineCall> calls = EngineCalls();
  ASSERT_EQ(calls.back().name, "op_tunnel_on");
  EXPECT_GE(calls.back().at, deadline);
  EXPECT_EQ(brenvo::TunnelState().init_settle_deadline.load(), 0);
}

// --- Overlapping calls

// A second "on" while the first is still on its worker is refused: the
// engine switches one mode on, and "off" and the shutdown switch it off.
TEST_F(BridgeTest, AnOnWhileAnotherIsInFlightIsRefused) {
  LoadFakeEngine();
  SwitchOnGate().Close();
  const int proxy = Call("on", Map({{"useProxy", "1"}}));
  const int tunnel = Call("on");
  EXPECT_EQ(Peek(tunnel).code, "already_tunnel_on");
  EXPECT_EQ(Peek(tunnel).message, "Already tunnel on");
  SwitchOnGate().Open();
  EXPECT_EQ(Await(proxy).value, EncodableValue(int32_t{0}));
  AwaitAll();
  EXPECT_EQ(Run("off").kind, Answer::kSuccess);
  EXPECT_EQ(Run("off").code, "already_tunnel_off");
  brenvo::EngineShutdown();
  EXPECT_EQ(ModesLeftOn(), Names{});
}

// A proxy "on" that fails on a missing op_proxy_on while a tunnel "on" is
// on its way must not make "off" pick the proxy's entry.
TEST_F(BridgeTest, AFailedProxyOnLeavesTheTunnelsOffEntry) {
  LoadFakeEngine({"op_proxy_on"});
  SwitchOnGate().Close();
  const int tunnel = Call("on");
  ASSERT_TRUE(SwitchOnGate().AwaitHeld(1));
  Await(Call("on", Map({{"useProxy", "1"}})));
  SwitchOnGate().Open();
  EXPECT_EQ(Await(tunnel).value, EncodableValue(int32_t{0}));
  EXPECT_EQ(Run("off").kind, Answer::kSuccess);
  EXPECT_EQ(EngineCallNames().back(), "op_tunnel_off");
  EXPECT_EQ(ModesLeftOn(), Names{});
}

// The user's last click wins: an "off" that meets a switch-on in flight
// takes effect after it.
TEST_F(BridgeTest, AnOffDuringASwitchOnSwitchesItOffAfterwards) {
  for (const char* proxy : {"", "1"}) {
    SCOPED_TRACE(*proxy ? "proxy" : "tunnel");
    SetUp();
    LoadFakeEngine();
    SwitchOnGate().Close();
    const int on = Call("on", Map({{"useProxy", proxy}}));
    ASSERT_TRUE(SwitchOnGate().AwaitHeld(1));
    const int off = Call("off");
    ASSERT_TRUE(WaitFor([] { return brenvo::LoadSwitchState().off_pending; }));
    EXPECT_EQ(Run("off").code, "already_tunnel_off");  // one "off" waits
    SwitchOnGate().Open();
    EXPECT_EQ(Await(on).value, EncodableValue(int32_t{0}));
    EXPECT_EQ(Await(off).kind, Answer::kSuccess) << Peek(off).code;
    EXPECT_EQ(Run("get_status").value, EncodableValue(false));
    EXPECT_EQ(ModesLeftOn(), Names{});
    EXPECT_EQ(Run("off").code, "already_tunnel_off");
  }
}

struct SwitchOnEndCase {
  const char* label;
  std::vector<std::string> missing;
  int32_t status;
  bool thread_fails;
  EncodableValue arguments;
};

// However a switch-on ends, its mark goes: the next "on" is carried out.
TEST_F(BridgeTest, EveryEndOfASwitchOnLetsTheNextOneThrough) {
  const SwitchOnEndCase cases[] = {
      {"engine status 5", {}, 5, false, Map({})},
      {"no op_proxy_on", {"op_proxy_on"}, 0, false, Map({{"useProxy", "1"}})},
      {"no worker thread", {}, 0, true, Map({})},
  };
  for (const SwitchOnEndCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    LoadFakeEngine(c.missing);
    FakeBehaviour().tunnel_on_status = c.status;
    if (c.thread_fails) brenvo::FailNextThreadStartsForTesting(1);
    EXPECT_NE(Run("on", c.arguments).code, "already_tunnel_on");
    const Answer next = Run("on");
    EXPECT_EQ(next.kind, Answer::kSuccess) << next.code;
    EXPECT_EQ(next.value, EncodableValue(c.status));
  }
}

// "get_status" tells the truth while an off entry point is still running:
// the mode is on until the engine has switched it off.
TEST_F(BridgeTest, StatusStaysOnUntilTheOffEntryReturns) {
  for (const char* proxy : {"", "1"}) {
    SCOPED_TRACE(*proxy ? "proxy" : "tunnel");
    SetUp();
    LoadFakeEngine();
    Run("on", Map({{"useProxy", proxy}}));
    OffGate().Close();
    const int off = Call("off");
    ASSERT_TRUE(OffGate().AwaitHeld(1));
    EXPECT_EQ(Run("get_status").value, EncodableValue(true));
    OffGate().Open();
    EXPECT_EQ(Await(off).kind, Answer::kSuccess);
    EXPECT_EQ(Run("get_status").value, EncodableValue(false));
  }
}

struct ExitingCase {
  const char* label;
  bool tunnel_on;               // switched on before the exit
  std::function<void()> begin;  // starts the exit; op_tunnel_exit is held
};

// While the engine is told to exit (a repeated "access", the exit's own
// shutdown or the interface's "tunnel_exit"), no switch-on reaches it: an
// "on" meanwhile is refused, and the next one after the exit goes through.
TEST_F(BridgeTest, NoSwitchOnReachesTheEngineWhileItExits) {
  std::thread shutdown;
  const ExitingCase cases[] = {
      {"repeated access", true, [this] { Call("access"); }},
      {"the exit's shutdown", true,
       [&shutdown] { shutdown = std::thread(brenvo::EngineShutdown); }},
      {"tunnel_exit", false, [this] { Call("tunnel_exit"); }},
  };
  for (const ExitingCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    LoadFakeEngine();
    if (c.tunnel_on) Run("on");
    VoidGate().Close();
    c.begin();
    ASSERT_TRUE(VoidGate().AwaitHeld(1));
    const Answer refused = Run("on");
    EXPECT_EQ(refused.code, "tunnel_exiting");
    EXPECT_EQ(refused.message, "The tunnel engine is exiting");
    EXPECT_EQ(EngineCallNames().back(), "op_tunnel_exit");
    VoidGate().Open();
    if (shutdown.joinable()) shutdown.join();
    AwaitAll();
    EXPECT_EQ(ModesLeftOn(), Names{});
    EXPECT_EQ(Run("on").value, EncodableValue(int32_t{0}));
  }
}

// A switch-on claimed before the engine is told to exit, but not yet in
// it, never enters it while op_tunnel_exit runs. Nothing was shut down: it
// is refused as any "on" during an exit is.
TEST_F(BridgeTest, ASwitchOnOnItsWayNeverMeetsARunningExit) {
  LoadFakeEngine();
  FakeBehaviour().held_option_value = "held";
  OptionGate().Close();
  const int on = Call("on", Map({{"tlsMode", "held"}}));
  ASSERT_TRUE(OptionGate().AwaitHeld(1));
  VoidGate().Close();
  const int exit_call = Call("tunnel_exit");
  ASSERT_TRUE(VoidGate().AwaitHeld(1));
  OptionGate().Open();
  const Answer refused = Await(on);
  EXPECT_EQ(refused.code, "tunnel_exiting");
  EXPECT_EQ(refused.message, "The tunnel engine is exiting");
  VoidGate().Open();
  EXPECT_EQ(Await(exit_call).kind, Answer::kSuccess);
  const Names names = EngineCallNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "op_tunnel_on"), 0);
  EXPECT_EQ(Run("get_status").value, EncodableValue(false));
}

}  // namespace
}  // namespace brenvo_test
