// The options the engine is sent: only those that changed, in table order,
// and overlapping calls of one option that leave the engine on the value
// the cache holds.
#include "bridge/option_cache.h"

#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

using Args = std::vector<std::string>;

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

}  // namespace
}  // namespace brenvo_test
