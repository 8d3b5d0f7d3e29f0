// Switching, options, initialisation and the shutdown on the way out.
#include <algorithm>
#include <functional>
#include <thread>

#include "bridge/engine_shutdown.h"
#include "bridge/option_cache.h"
#include "bridge/tunnel_state.h"
#include "bridge/worker.h"
#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

using flutter::EncodableValue;
using Names = std::vector<std::string>;
using Args = std::vector<std::string>;

std::vector<Args> OptionsSent() {
  std::vector<Args> sent;
  for (const EngineCall& call : EngineCalls()) {
    if (call.name == "op_tunnel_option") sent.push_back(call.args);
  }
  return sent;
}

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

TEST_F(BridgeTest, HiveSendsChangedOptionsInTableOrder) {
  LoadFakeEngine();
  Run("set_hive", Map({{"ip", "1.2.3.4"}, {"port", int32_t{443}}}));
  EXPECT_EQ(OptionsSent(), (std::vector<Args>{{"HiveIP", "1.2.3.4"},
                                              {"HivePort", ""},
                                              {"Hive", ""},
                                              {"DNSProtocol", ""},
                                              {"LinkupLimit", ""},
                                              {"LinkdownLimit", ""},
                                              {"IPv6", ""}}));
  ClearEngineCalls();
  Run("set_hive", Map({{"ip", "1.2.3.4"}}));
  EXPECT_TRUE(OptionsSent().empty());
  Run("set_hive", Map({{"ip", "1.2.3.4"}, {"port", "443"}}));
  Run("set_hive", Map({{"ip", "1.2.3.4"}, {"port", "80"}}));
  Run("set_hive", Map({{"ip", "1.2.3.4"}, {"port", "443"}}));
  EXPECT_EQ(OptionsSent(),
            (std::vector<Args>{
                {"HivePort", "443"}, {"HivePort", "80"}, {"HivePort", "443"}}));
}

TEST_F(BridgeTest, SingleOptionsAndTheUnsentSingleSpace) {
  LoadFakeEngine();
  Run("set_force_routing", Map({{"state", " "}}));
  Run("set_rules", Map({{"rules", "a.com"}}));
  Run("set_process_rules", Map({{"processRules", "p.exe"}}));
  Run("set_adapter_rules", Map({{"adapterRules", true}}));
  Run("set_token", Map({{"token", "secret"}, {"uid", "u"}}));
  EXPECT_EQ(OptionsSent(), (std::vector<Args>{{"DomainRules", "a.com"},
                                              {"ProcessRules", "p.exe"},
                                              {"AdapterRules", ""},
                                              {"App", ""},
                                              {"UID", "u"},
                                              {"Token", "secret"},
                                              {"Device", ""},
                                              {"Version", ""}}));
}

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

// A row whose engine call returns nothing is answered only once the call
// has returned.
TEST_F(BridgeTest, VoidRowsAnswerOnlyOnceTheEngineReturns) {
  for (const char* method : {"repair_network", "tunnel_exit"}) {
    SCOPED_TRACE(method);
    SetUp();
    LoadFakeEngine();
    VoidGate().Close();
    const int id = Call(method);
    ASSERT_TRUE(VoidGate().AwaitHeld(1));
    // Time for a premature answer to arrive (only a broken row uses it).
    loop_->RunUntil([&] { return Peek(id).count > 0; },
                    std::chrono::milliseconds(200));
    EXPECT_EQ(Peek(id).count, 0);
    VoidGate().Open();
    EXPECT_EQ(Await(id).kind, Answer::kSuccess);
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

// Two calls of one option whose sends would cross: the engine ends on the
// value the cache holds, and a true repeat still sends nothing.
TEST_F(BridgeTest, OverlappingCallsOfOneOptionLeaveTheEngineOnTheCachedValue) {
  LoadFakeEngine();
  FakeBehaviour().held_option_value = "first";
  OptionGate().Close();
  const int first = Call("set_rules", Map({{"rules", "first"}}));
  ASSERT_TRUE(OptionGate().AwaitHeld(1));
  const int second = Call("set_rules", Map({{"rules", "second"}}));
  // A second call that sends at once overtakes the held one, and is
  // answered; give it the time to (only a broken one can use it). Mended,
  // its answer waits until the engine has its value.
  loop_->RunUntil([&] { return Peek(second).count > 0; },
                  std::chrono::milliseconds(200));
  EXPECT_EQ(Peek(second).count, 0);
  OptionGate().Open();
  Await(first);
  Await(second);
  EXPECT_EQ(OptionsSent(), (std::vector<Args>{{"DomainRules", "first"},
                                              {"DomainRules", "second"}}));
  EXPECT_EQ(brenvo::OptionCache::EntryForTesting("DomainRules"), "second");
  ClearEngineCalls();
  Run("set_rules", Map({{"rules", "second"}}));
  EXPECT_TRUE(OptionsSent().empty());
}

TEST_F(BridgeTest, ShutdownBeforeTheEngineIsLoadedCallsNothing) {
  brenvo::EngineShutdown();
  EXPECT_TRUE(EngineCalls().empty());
}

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
