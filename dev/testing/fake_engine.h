#ifndef TESTING_FAKE_ENGINE_H_
#define TESTING_FAKE_ENGINE_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A tunnel engine library in the test process: every export records its
// call, returns a value of its own and can be held at a gate, and the
// library is published as the loaded engine without a file.
namespace brenvo_test {

// Calls into the fake engine, in the order they happened.
struct EngineCall {
  std::string name;
  std::vector<std::string> args;
  int64_t at = 0;  // brenvo::MonotonicNanoseconds() when the engine got it
  std::thread::id thread;  // the thread that called
};

// Told of every call as the engine gets it, on the calling thread; null:
// nobody.
using EngineCallObserver = std::function<void(
    const std::string& name, const std::vector<std::string>& args)>;
void ObserveEngineCalls(EngineCallObserver observer);

std::vector<EngineCall> EngineCalls();
std::vector<std::string> EngineCallNames();
void ClearEngineCalls();
// The arguments of every op_tunnel_option call so far (name, value).
std::vector<std::vector<std::string>> OptionsSent();

// Switches of the fake engine. Each export that returns something returns
// its own value, so that a row calling the wrong export shows.
struct FakeEngineBehaviour {
  int32_t tunnel_on_status = 0;
  int32_t install_driver_result = 11;
  int32_t uninstall_driver_result = 12;
  int32_t detect_vm_result = 13;
  bool null_texts = false;
  // op_tunnel_option with this value passes OptionGate() first.
  std::string held_option_value;
  // op_tunnel_option takes this long, as a real engine's might, so that
  // option calls overlap.
  std::chrono::microseconds option_time{0};
};
FakeEngineBehaviour& FakeBehaviour();

// The modes ("tunnel", "proxy") that the engine calls so far switched on
// and did not switch off again.
std::vector<std::string> ModesLeftOn();

// Holds fake engine calls until released.
class Gate {
 public:
  void Close();
  void Open();
  void Pass();
  // Waits until `count` calls are held here; false after a bound that only
  // a hang reaches.
  bool AwaitHeld(int count);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool closed_ = false;
  int held_ = 0;
};
// op_version, op_tunnel_and_proxy_loop, the switch-on exports
// (op_tunnel_on, op_proxy_on) and op_tunnel_option with the held value pass
// these gates before they act.
Gate& VersionGate();
Gate& LoopGate();
Gate& SwitchOnGate();
Gate& OptionGate();
// op_repair_network and op_tunnel_exit pass this one before they return.
Gate& VoidGate();
// The off exports (op_tunnel_off, op_proxy_off) pass this one first.
Gate& OffGate();
// Every gate open again, the calls forgotten, the behaviour the default.
void ResetFakeEngine();

// Entry points of the fake engine, by export name.
void* FakeEntry(const std::string& export_name);

// Publishes the fake engine as the loaded engine library, with every export
// but `missing`.
void PublishFakeEngine(const std::vector<std::string>& missing = {});
// ... with only `exports`.
void PublishFakeEngineWithOnly(const std::vector<std::string>& exports);

}  // namespace brenvo_test

#endif  // TESTING_FAKE_ENGINE_H_
