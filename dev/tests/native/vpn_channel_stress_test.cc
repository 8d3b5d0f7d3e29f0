// Thousands of overlapping calls of random rows with random arguments, with
// "access", "on", "off" and the option calls racing each other. Run plain,
// under ASan+UBSan (with leak detection) and under TSan: every call is
// answered exactly once, on the main thread, with an answer its row can give;
// the option state only ever holds a value that some call carried, and the
// engine ends on it; the shutdown leaves no mode on.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bridge/engine_shutdown.h"
#include "bridge/option_cache.h"
#include "bridge/tunnel_options.h"
#include "bridge/tunnel_state.h"
#include "bridge/worker.h"
#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;

// Sized by count so the run stays short under TSan as well.
constexpr int kCalls = 3000;
constexpr unsigned kSeed = 20240611;
constexpr int kValuesPerOption = 3;

// A long run of one letter behind the option's name: a value stitched from
// two writes, or written to the wrong entry, cannot pass for one of these.
std::string OptionValue(const std::string& option, int variant) {
  return option + "=" + std::string(48, static_cast<char>('a' + variant));
}

const std::vector<std::string>& CidrTexts() {
  static const std::vector<std::string> texts = {"10.0.0.0/8,, 192.168.0.0/16,",
                                                 "172.16.0.0/12", ""};
  return texts;
}

const std::set<std::string>& CidrPieces() {
  static const std::set<std::string> pieces = {"10.0.0.0/8", " 192.168.0.0/16",
                                               "172.16.0.0/12"};
  return pieces;
}

const std::vector<std::string>& OptionMethods() {
  static const std::vector<std::string> methods = {
      "set_hive",  "set_token",         "set_force_routing",
      "set_rules", "set_process_rules", "set_adapter_rules"};
  return methods;
}

// Every row of the channel, the racing ones several times so that they
// overlap often, and names that are not rows.
const std::vector<std::string>& Methods() {
  static const std::vector<std::string> methods = {"access",
                                                   "access",
                                                   "init",
                                                   "install_driver",
                                                   "tunnel_property",
                                                   "tunnel_exit",
                                                   "on",
                                                   "on",
                                                   "on",
                                                   "off",
                                                   "off",
                                                   "off",
                                                   "get_status",
                                                   "set_hive",
                                                   "set_hive",
                                                   "set_token",
                                                   "set_force_routing",
                                                   "set_rules",
                                                   "set_cidr_rules",
                                                   "set_cidr_rules",
                                                   "set_process_rules",
                                                   "set_adapter_rules",
                                                   "get_device_id",
                                                   "get_tunnel_version",
                                                   "detect_vm",
                                                   "repair_network",
                                                   "op_uninstall_driver",
                                                   "is_auto_start_enabled",
                                                   "set_auto_start",
                                                   "Access",
                                                   "uninstall_driver"};
  return methods;
}

class Randomiser {
 public:
  explicit Randomiser(unsigned seed) : engine_(seed) {}

  int Below(int bound) {
    return std::uniform_int_distribution<int>(0, bound - 1)(engine_);
  }

  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Below(static_cast<int>(items.size())))];
  }

  // Mostly one of the wanted strings; otherwise a value of another type,
  // which the bridge reads as the empty string.
  EncodableValue Text(const std::vector<std::string>& wanted) {
    switch (Below(6)) {
      case 0:
        return EncodableValue(int32_t{7});
      case 1:
        return EncodableValue(true);
      default:
        return EncodableValue(Pick(wanted));
    }
  }

  EncodableValue OptionText(const std::string& option) {
    std::vector<std::string> wanted;
    for (int v = 0; v < kValuesPerOption; ++v) {
      wanted.push_back(OptionValue(option, v));
    }
    return Text(wanted);
  }

  EncodableValue Arguments(const std::string& method) {
    // Now and then arguments that are not a map at all.
    if (Below(10) == 0) {
      return Below(2) == 0
                 ? EncodableValue()
                 : EncodableValue(EncodableList{EncodableValue("x"),
                                                EncodableValue(int32_t{1})});
    }
    EncodableMap map;
    auto put = [&](const char* key, EncodableValue value) {
      if (Below(5) != 0) map[EncodableValue(key)] = std::move(value);
    };
    if (const auto* keys = brenvo::OptionKeysOf(method)) {
      for (const brenvo::OptionKey& key : *keys) {
        put(key.argument, OptionText(key.option));
      }
    } else if (method == "on") {
      put("useProxy", Text({"", "1", "false"}));
      put("tlsMode", OptionText("TLSMode"));
      put("dnsMode", OptionText("DNSMode"));
    } else if (method == "set_cidr_rules") {
      put("cidrRules", Text(CidrTexts()));
    } else if (method == "tunnel_property") {
      put("key", Text({"state", "server"}));
    } else if (method == "detect_vm") {
      put("fields", Text({"cpu", "cpu,bios"}));
    } else if (method == "set_auto_start" ||
               method == "is_auto_start_enabled") {
      put("enable", Text({"0", "1"}));
      put("taskName", Text({"Brenvo"}));
      put("appPath", Text({"C:\\Brenvo\\Brenvo.exe"}));
    }
    return EncodableValue(std::move(map));
  }

 private:
  std::mt19937 engine_;
};

// The errors each row may answer while other calls race it; a worker that
// the system refuses to start is answered with an error on any row.
bool ErrorAllowed(const std::string& method, const std::string& code) {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"on", {"already_tunnel_on", "tunnel_shut_down", "tunnel_exiting"}},
      {"off", {"already_tunnel_off"}},
      {"init", {"already_init"}},
      {"set_auto_start", {"invalid_arguments", "com_task_service_failed"}}};
  if (code == brenvo::kThreadStartFailedCode) return true;
  auto found = allowed.find(method);
  return found != allowed.end() && found->second.count(code) != 0;
}

bool IsRow(const std::string& method) {
  return method != "Access" && method != "uninstall_driver";
}

// Every option name the bridge sends, with the values a call may have
// carried for it (a non-string value reads as the empty string).
std::map<std::string, std::set<std::string>> PossibleOptionValues() {
  std::map<std::string, std::set<std::string>> possible;
  std::vector<std::string> names = {"TLSMode", "DNSMode"};
  for (const std::string& method : OptionMethods()) {
    for (const brenvo::OptionKey& key : *brenvo::OptionKeysOf(method)) {
      names.push_back(key.option);
    }
  }
  for (const std::string& name : names) {
    possible[name].insert("");
    for (int v = 0; v < kValuesPerOption; ++v) {
      possible[name].insert(OptionValue(name, v));
    }
  }
  return possible;
}

TEST_F(BridgeTest, OverlappingRandomCallsAreEachAnsweredOnceAndNeverTorn) {
  SCOPED_TRACE(::testing::Message() << "seed " << kSeed);
  LoadFakeEngine();
  FakeBehaviour().option_time = std::chrono::microseconds(100);
  // One "init" up front: the later ones are refused at once, and the
  // settling wait it arms would only slow the first "on" down.
  ASSERT_EQ(Run("init").kind, Answer::kSuccess);
  brenvo::TunnelState().init_settle_deadline = 0;

  Randomiser random(kSeed);
  std::map<int, std::string> method_of;
  for (int i = 0; i < kCalls; ++i) {
    const std::string& method = random.Pick(Methods());
    method_of[Call(method, random.Arguments(method))] = method;
  }
  AwaitAll();
  // Every worker ended and its answers delivered: a second one shows now.
  ASSERT_TRUE(Settle());

  for (const auto& [id, method] : method_of) {
    SCOPED_TRACE(method);
    const Answer answer = Peek(id);
    ASSERT_EQ(answer.count, 1) << "call " << id;
    EXPECT_TRUE(answer.main_thread);
    if (!IsRow(method)) {
      EXPECT_EQ(answer.kind, Answer::kNotImplemented);
    } else if (answer.kind == Answer::kError) {
      EXPECT_TRUE(ErrorAllowed(method, answer.code)) << answer.code;
    } else {
      EXPECT_EQ(answer.kind, Answer::kSuccess);
    }
  }

  const auto possible = PossibleOptionValues();
  for (const auto& [name, values] : possible) {
    const std::string entry = brenvo::OptionCache::EntryForTesting(name);
    EXPECT_TRUE(entry == " " || values.count(entry) != 0)
        << name << " holds " << entry;
  }
  const std::string cidr = brenvo::OptionCache::CidrRulesText();
  EXPECT_NE(std::find(CidrTexts().begin(), CidrTexts().end(), cidr),
            CidrTexts().end())
      << cidr;
  std::map<std::string, std::string> last_sent;
  for (const EngineCall& call : EngineCalls()) {
    if (call.name != "op_tunnel_option") continue;
    ASSERT_EQ(call.args.size(), 2u);
    const std::string& name = call.args[0];
    const std::string& value = call.args[1];
    if (name == "CIDRRules") {
      EXPECT_EQ(CidrPieces().count(value), 1u) << value;
    } else {
      ASSERT_EQ(possible.count(name), 1u) << name;
      EXPECT_EQ(possible.at(name).count(value), 1u) << name << "=" << value;
      last_sent[name] = value;
    }
  }
  // The engine's last value of each option is what the cache holds (an
  // option never sent still holds its single space).
  for (const auto& [name, values] : possible) {
    auto sent = last_sent.find(name);
    EXPECT_EQ(sent == last_sent.end() ? " " : sent->second,
              brenvo::OptionCache::EntryForTesting(name))
        << name;
  }
  // Whatever order the switches ran in, the state has settled on or off
  // and says what the engine has on.
  const brenvo::SwitchState state = brenvo::LoadSwitchState();
  EXPECT_TRUE(state.phase == brenvo::SwitchState::kOff ||
              state.phase == brenvo::SwitchState::kOn);
  EXPECT_FALSE(state.off_pending);
  EXPECT_EQ(Run("get_status").value, EncodableValue(!ModesLeftOn().empty()));
  // Whatever the engine was switched to, the shutdown switches it off.
  brenvo::EngineShutdown();
  EXPECT_EQ(ModesLeftOn(), std::vector<std::string>{});
}

}  // namespace
}  // namespace brenvo_test
