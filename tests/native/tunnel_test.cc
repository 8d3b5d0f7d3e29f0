// Switching, options, initialisation and the shutdown on the way out.
#include <thread>

#include "bridge/engine_shutdown.h"
#include "bridge/option_cache.h"
#include "bridge/tunnel_state.h"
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

TEST_F(BridgeTest, InitCallsTheEngineOnceWithSixTexts) {
  LoadFakeEngine();
  Answer first = Run("init", Map({{"app", "brenvo"},
                                  {"device_name", int32_t{3}},
                                  {"data_path", "C:\\data"}}));
  EXPECT_EQ(first.kind, Answer::kSuccess);
  EXPECT_FALSE(first.value.has_value());
  std::vector<EngineCall> calls = EngineCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].args, (Args{"brenvo", "", "", "", "", "C:\\data"}));
  EXPECT_EQ(calls[1].name, "op_tunnel_and_proxy_loop");
  Answer again = Run("init");
  EXPECT_EQ(again.code, "already_init");
  EXPECT_EQ(again.message,
            "Initialization has already been completed. Please ensure that "
            "the operation is not repeated.");
  EXPECT_EQ(EngineCalls().size(), 2u);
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
  while (EngineCalls().size() < 2) std::this_thread::yield();
  EXPECT_FALSE(brenvo::TunnelState().engine_initialised.load());
  EXPECT_EQ(Peek(id).count, 0);
  LoopGate().Open();
  EXPECT_EQ(Await(id).kind, Answer::kSuccess);
  EXPECT_TRUE(brenvo::TunnelState().engine_initialised.load());
  EXPECT_GT(brenvo::TunnelState().init_settle_deadline.load(), 0);
}

// The first "on" after "init" switches on no earlier than the deadline; the
// deadline is then consumed.
TEST_F(BridgeTest, FirstOnAfterInitWaitsOutTheSettlingTime) {
  LoadFakeEngine();
  const int64_t deadline =
      brenvo::MonotonicNanoseconds() + 200'000'000;  // 0.2 s
  brenvo::TunnelState().init_settle_deadline = deadline;
  Run("on");
  EXPECT_GE(brenvo::MonotonicNanoseconds(), deadline);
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
