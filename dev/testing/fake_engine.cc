#include "testing/fake_engine.h"

#include <algorithm>
#include <map>

#include "bridge/engine_library.h"
#include "bridge/tunnel_state.h"

namespace brenvo_test {
namespace {

std::mutex calls_mutex;
std::vector<EngineCall> calls;
EngineCallObserver observer;

void Record(const char* name, std::vector<std::string> args = {}) {
  const int64_t at = brenvo::MonotonicNanoseconds();
  EngineCallObserver observe;
  {
    std::lock_guard<std::mutex> lock(calls_mutex);
    calls.push_back({name, args, at, std::this_thread::get_id()});
    observe = observer;
  }
  if (observe) observe(name, args);
}

}  // namespace

extern "C" {
static void FakeTunnelInit(const char* a, const char* b, const char* c,
                           const char* d, const char* e, const char* f) {
  Record("op_tunnel_init", {a, b, c, d, e, f});
}
static int32_t FakeInstallDriver() {
  Record("op_install_driver");
  return FakeBehaviour().install_driver_result;
}
static const char* FakeTunnelProperty(const char* key) {
  Record("op_tunnel_property", {key});
  return FakeBehaviour().null_texts ? nullptr : "property-value";
}
static void FakeTunnelOption(const char* name, const char* value) {
  const std::string& held = FakeBehaviour().held_option_value;
  if (!held.empty() && held == value) OptionGate().Pass();
  Record("op_tunnel_option", {name, value});
  std::this_thread::sleep_for(FakeBehaviour().option_time);
}
static void FakeLoop() {
  Record("op_tunnel_and_proxy_loop");
  LoopGate().Pass();
}
static void FakeTunnelExit() {
  Record("op_tunnel_exit");
  VoidGate().Pass();
}
static int32_t FakeTunnelOn() {
  SwitchOnGate().Pass();
  Record("op_tunnel_on");
  return FakeBehaviour().tunnel_on_status;
}
static void FakeTunnelOff() {
  OffGate().Pass();
  Record("op_tunnel_off");
}
static void FakeProxyOn() {
  SwitchOnGate().Pass();
  Record("op_proxy_on");
}
static void FakeProxyOff() {
  OffGate().Pass();
  Record("op_proxy_off");
}
static const char* FakeDeviceId() {
  Record("op_device_id");
  return FakeBehaviour().null_texts ? nullptr : "device-1";
}
static const char* FakeVersion() {
  Record("op_version");
  VersionGate().Pass();
  return FakeBehaviour().null_texts ? nullptr : "9.9";
}
static int32_t FakeDetectVm(const char* fields) {
  Record("op_detect_vm", {fields});
  return FakeBehaviour().detect_vm_result;
}
static void FakeRepairNetwork() {
  Record("op_repair_network");
  VoidGate().Pass();
}
static int32_t FakeUninstallDriver() {
  Record("op_uninstall_driver");
  return FakeBehaviour().uninstall_driver_result;
}
}

void Gate::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
}

void Gate::Open() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = false;
  }
  changed_.notify_all();
}

void Gate::Pass() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++held_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !closed_; });
  --held_;
}

bool Gate::AwaitHeld(int count) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(30),
                           [&] { return held_ >= count; });
}

Gate& VersionGate() {
  static Gate gate;
  return gate;
}

Gate& LoopGate() {
  static Gate gate;
  return gate;
}

Gate& SwitchOnGate() {
  static Gate gate;
  return gate;
}

Gate& OptionGate() {
  static Gate gate;
  return gate;
}

Gate& OffGate() {
  static Gate gate;
  return gate;
}

Gate& VoidGate() {
  static Gate gate;
  return gate;
}

void ResetFakeEngine() {
  for (Gate* gate : {&VersionGate(), &LoopGate(), &SwitchOnGate(),
                     &OptionGate(), &VoidGate(), &OffGate()}) {
    gate->Open();
  }
  ClearEngineCalls();
  FakeBehaviour() = FakeEngineBehaviour();
}

std::vector<std::string> ModesLeftOn() {
  bool tunnel = false;
  bool proxy = false;
  for (const EngineCall& call : EngineCalls()) {
    if (call.name == "op_tunnel_on") {
      tunnel = tunnel || FakeBehaviour().tunnel_on_status == 0;
    }
    if (call.name == "op_tunnel_off") tunnel = false;
    if (call.name == "op_proxy_on") proxy = true;
    if (call.name == "op_proxy_off") proxy = false;
  }
  std::vector<std::string> left;
  if (tunnel) left.push_back("tunnel");
  if (proxy) left.push_back("proxy");
  return left;
}

std::vector<EngineCall> EngineCalls() {
  std::lock_guard<std::mutex> lock(calls_mutex);
  return calls;
}

std::vector<std::string> EngineCallNames() {
  std::vector<std::string> names;
  for (const EngineCall& call : EngineCalls()) names.push_back(call.name);
  return names;
}

void ClearEngineCalls() {
  std::lock_guard<std::mutex> lock(calls_mutex);
  calls.clear();
}

std::vector<std::vector<std::string>> OptionsSent() {
  std::vector<std::vector<std::string>> sent;
  for (const EngineCall& call : EngineCalls()) {
    if (call.name == "op_tunnel_option") sent.push_back(call.args);
  }
  return sent;
}

void ObserveEngineCalls(EngineCallObserver observe) {
  std::lock_guard<std::mutex> lock(calls_mutex);
  observer = std::move(observe);
}

FakeEngineBehaviour& FakeBehaviour() {
  static FakeEngineBehaviour behaviour;
  return behaviour;
}

void* FakeEntry(const std::string& name) {
  static const std::map<std::string, void*> entries = {
      {"op_tunnel_init", reinterpret_cast<void*>(&FakeTunnelInit)},
      {"op_install_driver", reinterpret_cast<void*>(&FakeInstallDriver)},
      {"op_tunnel_property", reinterpret_cast<void*>(&FakeTunnelProperty)},
      {"op_tunnel_option", reinterpret_cast<void*>(&FakeTunnelOption)},
      {"op_tunnel_and_proxy_loop", reinterpret_cast<void*>(&FakeLoop)},
      {"op_tunnel_exit", reinterpret_cast<void*>(&FakeTunnelExit)},
      {"op_tunnel_on", reinterpret_cast<void*>(&FakeTunnelOn)},
      {"op_tunnel_off", reinterpret_cast<void*>(&FakeTunnelOff)},
      {"op_proxy_on", reinterpret_cast<void*>(&FakeProxyOn)},
      {"op_proxy_off", reinterpret_cast<void*>(&FakeProxyOff)},
      {"op_device_id", reinterpret_cast<void*>(&FakeDeviceId)},
      {"op_version", reinterpret_cast<void*>(&FakeVersion)},
      {"op_detect_vm", reinterpret_cast<void*>(&FakeDetectVm)},
      {"op_repair_network", reinterpret_cast<void*>(&FakeRepairNetwork)},
      {"op_uninstall_driver", reinterpret_cast<void*>(&FakeUninstallDriver)}};
  auto found = entries.find(name);
  return found == entries.end() ? nullptr : found->second;
}

namespace {

// The published library's lookups answer from FakeEntry for the exports it
// has: all but the listed ones, or only those.
std::vector<std::string> listed_exports;
bool listed_are_missing = true;

void* FakeModuleLookup(void*, const char* name) {
  const bool listed = std::find(listed_exports.begin(), listed_exports.end(),
                                name) != listed_exports.end();
  return listed == listed_are_missing ? nullptr : FakeEntry(name);
}

void Publish(const std::vector<std::string>& listed, bool are_missing) {
  listed_exports = listed;
  listed_are_missing = are_missing;
  static int fake_module;
  brenvo::PublishEngineLibraryFrom(&fake_module, FakeModuleLookup);
}

}  // namespace

void PublishFakeEngine(const std::vector<std::string>& missing) {
  Publish(missing, true);
}

void PublishFakeEngineWithOnly(const std::vector<std::string>& exports) {
  Publish(exports, false);
}

}  // namespace brenvo_test
