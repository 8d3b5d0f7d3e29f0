#include "tests/native/bridge_fixture.h"

#include <flutter/method_call.h>
#include <flutter/method_result.h>

#include <thread>

#include "bridge/engine_library.h"
#include "bridge/main_thread_queue.h"
#include "bridge/option_cache.h"
#include "bridge/tunnel_state.h"
#include "bridge/vpn_channel.h"
#include "bridge/worker.h"
#include "diagnostics/debug_channel.h"
#include "testing/bridge_state_reset.h"

namespace brenvo_test {
namespace {

std::mutex calls_mutex;
std::vector<EngineCall> calls;
EngineCallObserver observer;
std::thread::id main_thread;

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

// Sees every answer given to it: the once-only gate sits in the channel's
// own result, not here, so a second answer counts.
class RecordingResult : public flutter::MethodResult<flutter::EncodableValue> {
 public:
  RecordingResult(std::shared_ptr<AnswerBook> book, int id)
      : book_(std::move(book)), id_(id) {}
  ~RecordingResult() override {
    std::lock_guard<std::mutex> lock(book_->mutex);
    auto found = book_->answers.find(id_);
    if (found != book_->answers.end()) found->second.released = true;
  }

 protected:
  void SuccessInternal(const flutter::EncodableValue* result) override {
    Store([&](Answer& a) {
      a.kind = Answer::kSuccess;
      if (result != nullptr) a.value = *result;
    });
  }
  void ErrorInternal(const std::string& code, const std::string& message,
                     const flutter::EncodableValue*) override {
    Store([&](Answer& a) {
      a.kind = Answer::kError;
      a.code = code;
      a.message = message;
    });
  }
  void NotImplementedInternal() override {
    Store([](Answer& a) { a.kind = Answer::kNotImplemented; });
  }

 private:
  template <typename Fill>
  void Store(Fill fill) {
    std::lock_guard<std::mutex> lock(book_->mutex);
    Answer& answer = book_->answers[id_];
    if (std::this_thread::get_id() != main_thread) answer.main_thread = false;
    if (answer.count++ == 0) {
      fill(answer);
      book_->order.push_back(id_);
    }
  }

  std::shared_ptr<AnswerBook> book_;
  int id_;
};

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

bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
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
// The fake library: lookups answer from FakeEntry unless the export is in
// the missing list.
std::vector<std::string> missing_exports;
void* FakeModuleLookup(void*, const char* name) {
  for (const std::string& missing : missing_exports) {
    if (missing == name) return nullptr;
  }
  return FakeEntry(name);
}
}  // namespace

// Never destroyed, so that no late wake-up can reach a dead loop.
platform::NativeMessageLoop& TestLoop() {
  static auto* loop = new platform::NativeMessageLoop([](unsigned message) {
    if (message == brenvo::kRunPendingTasksMessage) {
      brenvo::MainThreadQueue::RunPending();
    }
  });
  return *loop;
}

void BridgeTest::SetUp() {
  main_thread = std::this_thread::get_id();
  for (Gate* gate : {&VersionGate(), &LoopGate(), &SwitchOnGate(),
                     &OptionGate(), &VoidGate(), &OffGate()}) {
    gate->Open();
  }
  brenvo::ResetEngineLibraryForTesting();
  brenvo::ResetTunnelStateForTesting();
  brenvo::OptionCache::ResetForTesting();
  ClearEngineCalls();
  FakeBehaviour() = FakeEngineBehaviour();
  loop_ = &TestLoop();
  brenvo::MainThreadQueue::SetTargetWindow(
      static_cast<platform::NativeWindow*>(loop_));
}

void BridgeTest::TearDown() {
  // Wait for workers still running, so none outlives the fixture.
  AwaitAll();
  EXPECT_TRUE(Settle()) << "a worker did not end";
  EXPECT_EQ(AnsweredTwice(), std::vector<int>{}) << "calls answered twice";
  EXPECT_EQ(AnsweredOffMainThread(), std::vector<int>{})
      << "calls answered off the main thread";
  brenvo::MainThreadQueue::SetTargetWindow(nullptr);
  brenvo::MainThreadQueue::RunPending();
  platform::TakeDebugOutput();
}

void BridgeTest::LoadFakeEngine(const std::vector<std::string>& missing) {
  missing_exports = missing;
  static int fake_module;
  brenvo::PublishEngineLibraryFrom(&fake_module, FakeModuleLookup);
}

std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>>
BridgeTest::NewResult(int* id) {
  *id = next_id_++;
  {
    std::lock_guard<std::mutex> lock(book_->mutex);
    book_->answers[*id];
  }
  return std::make_unique<RecordingResult>(book_, *id);
}

int BridgeTest::Call(const std::string& method,
                     flutter::EncodableValue arguments, bool debug_channel) {
  int id = 0;
  std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> result =
      NewResult(&id);
  flutter::MethodCall<flutter::EncodableValue> call(
      method, std::make_unique<flutter::EncodableValue>(std::move(arguments)));
  if (debug_channel) {
    brenvo::DebugChannelHandler(call, std::move(result));
  } else {
    brenvo::VpnChannel(call, std::move(result));
  }
  return id;
}

Answer BridgeTest::Peek(int id) {
  std::lock_guard<std::mutex> lock(book_->mutex);
  return book_->answers[id];
}

Answer BridgeTest::Await(int id) {
  loop_->RunUntil([&] { return Peek(id).count > 0; }, std::chrono::seconds(30));
  return Peek(id);
}

Answer BridgeTest::Run(const std::string& method,
                       flutter::EncodableValue arguments) {
  return Await(Call(method, std::move(arguments)));
}

void BridgeTest::AwaitAll() {
  loop_->RunUntil(
      [&] {
        std::lock_guard<std::mutex> lock(book_->mutex);
        for (const auto& entry : book_->answers) {
          if (entry.second.count == 0) return false;
        }
        return true;
      },
      std::chrono::seconds(30));
}

bool BridgeTest::Settle() {
  const bool ended = WaitFor([] { return brenvo::RunningWorkers() == 0; });
  brenvo::MainThreadQueue::RunPending();
  return ended;
}

std::vector<int> BridgeTest::AnsweredTwice() {
  std::vector<int> ids;
  std::lock_guard<std::mutex> lock(book_->mutex);
  for (const auto& [id, answer] : book_->answers) {
    if (answer.count > 1) ids.push_back(id);
  }
  return ids;
}

std::vector<int> BridgeTest::AnsweredOffMainThread() {
  std::vector<int> ids;
  std::lock_guard<std::mutex> lock(book_->mutex);
  for (const auto& [id, answer] : book_->answers) {
    if (!answer.main_thread) ids.push_back(id);
  }
  return ids;
}

flutter::EncodableValue Map(
    std::initializer_list<std::pair<const char*, MapValue>> entries) {
  flutter::EncodableMap map;
  for (const auto& entry : entries) {
    map[flutter::EncodableValue(entry.first)] = entry.second.value;
  }
  return flutter::EncodableValue(std::move(map));
}

}  // namespace brenvo_test
