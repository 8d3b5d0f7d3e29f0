// The tunnel channel's method table: each row's export, arguments and
// answers, and the answers given at once without a thread.
#include <optional>
#include <utility>

#include "tests/native/bridge_fixture.h"

namespace brenvo_test {
namespace {

using flutter::EncodableList;
using flutter::EncodableValue;

struct ErrorCase {
  const char* method;
  const char* code;
  const char* message;
};

// Before "access" every entry point is null, so each row answers its own
// error (or, for the rows that need no engine, its normal answer).
TEST_F(BridgeTest, EveryRowBeforeAccessAnswersItsOwnError) {
  const ErrorCase cases[] = {
      {"init", "symbol_not_found", "Failed to lookup init symbols"},
      {"install_driver", "symbol_not_found", "Failed to lookup InstallDriver"},
      {"tunnel_property", "symbol_not_found",
       "Failed to lookup TunnelProperty"},
      {"tunnel_exit", "symbol_not_found", "Failed to lookup TunnelExit symbol"},
      {"on", "symbol_not_found", "Failed to lookup tunnel on symbols"},
      {"off", "already_tunnel_off", "Already tunnel off"},
      {"set_hive", "symbol_not_found", "Failed to lookup TunnelOption symbols"},
      {"set_token", "symbol_not_found",
       "Failed to lookup TunnelOption symbols"},
      {"set_force_routing", "symbol_not_found",
       "Failed to lookup TunnelOption symbols"},
      {"set_rules", "symbol_not_found",
       "Failed to lookup TunnelOption symbols"},
      {"set_process_rules", "symbol_not_found",
       "Failed to lookup TunnelOption symbols"},
      {"set_adapter_rules", "symbol_not_found",
       "Failed to lookup TunnelOption symbols"},
      {"get_device_id", "symbol_not_found", "Failed to lookup GetDeviceID"},
      {"get_tunnel_version", "symbol_not_found",
       "Failed to lookup TunnelVersion"},
      {"detect_vm", "symbol_not_found", "Failed to lookup DetectVM"},
      {"repair_network", "symbol_not_found", "Failed to lookup RepairNetwork"},
      {"op_uninstall_driver", "symbol_not_found",
       "Failed to lookup UninstallDriver"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.method);
    Answer answer = Run(c.method);
    EXPECT_EQ(answer.kind, Answer::kError);
    EXPECT_EQ(answer.code, c.code);
    EXPECT_EQ(answer.message, c.message);
    EXPECT_EQ(answer.count, 1);
    EXPECT_TRUE(answer.main_thread);
  }
  EXPECT_EQ(Run("get_status").value, EncodableValue(false));
  EXPECT_EQ(Run("set_cidr_rules").kind, Answer::kSuccess);
  EXPECT_TRUE(EngineCalls().empty());
}

TEST_F(BridgeTest, NamesOutsideTheTableAreNotImplemented) {
  LoadFakeEngine();
  for (const char* name : {"Access", "uninstall_driver", "ON", "get_status ",
                           "", "OutputDebugString", "set_hive2"}) {
    SCOPED_TRACE(name);
    Answer answer = Run(name);
    EXPECT_EQ(answer.kind, Answer::kNotImplemented);
    EXPECT_EQ(answer.count, 1);
  }
  EXPECT_TRUE(EngineCalls().empty());
}

TEST_F(BridgeTest, InlineChecksAnswerAtOnceWithoutAnyThread) {
  LoadFakeEngine({"op_install_driver"});
  const int id = Call("install_driver");
  // Answered before the handler returned: no loop turn was needed.
  EXPECT_EQ(Peek(id).code, "symbol_not_found");
  EXPECT_EQ(Peek(id).message, "Failed to lookup InstallDriver");
}

struct ExportCase {
  const char* method;
  EncodableValue arguments;
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  std::optional<EncodableValue> value;
};

std::vector<std::pair<std::string, std::vector<std::string>>> CallsMade() {
  std::vector<std::pair<std::string, std::vector<std::string>>> made;
  for (const EngineCall& call : EngineCalls()) {
    made.emplace_back(call.name, call.args);
  }
  return made;
}

// Every fake export answers its own value, so a row that calls another
// export than its own shows in the answer as well as in the engine's record.
TEST_F(BridgeTest, EachRowCallsItsOwnExportWithItsArguments) {
  const ExportCase cases[] = {
      {"install_driver",
       EncodableValue(),
       {{"op_install_driver", {}}},
       EncodableValue(int32_t{11})},
      {"op_uninstall_driver",
       EncodableValue(),
       {{"op_uninstall_driver", {}}},
       EncodableValue(int32_t{12})},
      {"detect_vm",
       Map({{"fields", "cpu,bios"}}),
       {{"op_detect_vm", {"cpu,bios"}}},
       EncodableValue(int32_t{13})},
      {"get_device_id",
       EncodableValue(),
       {{"op_device_id", {}}},
       EncodableValue("device-1")},
      {"get_tunnel_version",
       EncodableValue(),
       {{"op_version", {}}},
       EncodableValue("9.9")},
      {"tunnel_property",
       Map({{"key", "region"}}),
       {{"op_tunnel_property", {"region"}}},
       EncodableValue("property-value")},
      {"repair_network",
       EncodableValue(),
       {{"op_repair_network", {}}},
       std::nullopt},
      {"tunnel_exit", EncodableValue(), {{"op_tunnel_exit", {}}}, std::nullopt},
      {"set_force_routing",
       Map({{"state", "1"}}),
       {{"op_tunnel_option", {"ForceRouting", "1"}}},
       std::nullopt},
      {"set_rules",
       Map({{"rules", "a.com"}}),
       {{"op_tunnel_option", {"DomainRules", "a.com"}}},
       std::nullopt},
      {"set_process_rules",
       Map({{"processRules", "p.exe"}}),
       {{"op_tunnel_option", {"ProcessRules", "p.exe"}}},
       std::nullopt},
      {"set_adapter_rules",
       Map({{"adapterRules", "eth0"}}),
       {{"op_tunnel_option", {"AdapterRules", "eth0"}}},
       std::nullopt},
      {"set_cidr_rules", Map({{"cidrRules", "10.0.0.0/8"}}), {}, std::nullopt},
      {"get_status", EncodableValue(), {}, EncodableValue(false)},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.method);
    SetUp();
    LoadFakeEngine();
    const Answer answer = Run(c.method, c.arguments);
    EXPECT_EQ(answer.kind, Answer::kSuccess);
    EXPECT_EQ(answer.value, c.value);
    EXPECT_EQ(CallsMade(), c.calls);
  }
}

TEST_F(BridgeTest, NullTextsFromTheEngine) {
  LoadFakeEngine();
  FakeBehaviour().null_texts = true;
  EXPECT_EQ(Run("tunnel_property", Map({{"key", "k"}})).value,
            EncodableValue(""));
  Answer id = Run("get_device_id");
  EXPECT_EQ(id.code, "device_id_not_found");
  EXPECT_EQ(id.message, "Device ID not found");
  Answer version = Run("get_tunnel_version");
  EXPECT_EQ(version.code, "version_not_found");
  EXPECT_EQ(version.message, "Tunnel version not found");
}

// Arguments that are not a map, and values that are not strings, read as
// the empty string.
TEST_F(BridgeTest, NonStringArgumentsReachTheEngineAsEmptyText) {
  LoadFakeEngine();
  const EncodableValue arguments[] = {
      EncodableValue(), EncodableValue(EncodableList{EncodableValue("key")}),
      Map({{"key", int32_t{5}}}), Map({{"fields", true}}),
      Map({{"key", EncodableList{}}})};
  for (const EncodableValue& args : arguments) {
    ClearEngineCalls();
    Run("tunnel_property", args);
    Run("detect_vm", args);
    std::vector<EngineCall> calls = EngineCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, std::vector<std::string>{""});
    EXPECT_EQ(calls[1].args, std::vector<std::string>{""});
  }
}

TEST_F(BridgeTest, OnlyTheMissingExportFails) {
  LoadFakeEngine({"op_detect_vm"});
  EXPECT_EQ(Run("detect_vm").message, "Failed to lookup DetectVM");
  for (const char* method :
       {"install_driver", "tunnel_property", "get_device_id",
        "get_tunnel_version", "repair_network", "op_uninstall_driver"}) {
    EXPECT_EQ(Run(method).kind, Answer::kSuccess) << method;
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

}  // namespace
}  // namespace brenvo_test
