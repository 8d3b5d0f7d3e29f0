#ifndef TESTS_NATIVE_BRIDGE_FIXTURE_H_
#define TESTS_NATIVE_BRIDGE_FIXTURE_H_

#include <flutter/encodable_value.h>
#include <flutter/method_result.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/native_window.h"

namespace brenvo_test {

// One answer as the interface would see it.
struct Answer {
  enum Kind { kPending, kSuccess, kError, kNotImplemented } kind = kPending;
  std::optional<flutter::EncodableValue> value;  // nothing: no value
  std::string code;
  std::string message;
  int count = 0;            // answers received (more than one is a fault)
  bool main_thread = true;  // every answer came on the main thread
  bool released = false;    // the result has been destroyed
};

// Records the answers of every call made through Call(); shared so that a
// result outliving the test cannot write into freed memory.
struct AnswerBook {
  std::mutex mutex;
  std::map<int, Answer> answers;
  std::vector<int> order;  // ids in the order their first answers came
};

// Calls into a fake engine, in the order they happened.
struct EngineCall {
  std::string name;
  std::vector<std::string> args;
  int64_t at = 0;  // brenvo::MonotonicNanoseconds() when the engine got it
  std::thread::id thread;  // the thread that called
};

// Told of every fake engine call as the engine gets it, on the calling
// thread; null: nobody.
using EngineCallObserver = std::function<void(
    const std::string& name, const std::vector<std::string>& args)>;
void ObserveEngineCalls(EngineCallObserver observer);

std::vector<EngineCall> EngineCalls();
std::vector<std::string> EngineCallNames();
void ClearEngineCalls();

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

// Polls `done` until it holds or `limit` passes; returns whether it holds.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(30));

// Entry points of the fake engine, by export name.
void* FakeEntry(const std::string& export_name);

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Publishes the fake engine with every export but `missing`.
  void LoadFakeEngine(const std::vector<std::string>& missing = {});

  // Sends a call on the tunnel (or debug) channel; returns its id.
  int Call(const std::string& method,
           flutter::EncodableValue arguments = flutter::EncodableValue(),
           bool debug_channel = false);
  // Runs the main loop until call `id` is answered (a generous bound that
  // only catches a hang).
  Answer Await(int id);
  // Call + Await.
  Answer Run(const std::string& method,
             flutter::EncodableValue arguments = flutter::EncodableValue());
  // Runs the main loop until every call so far is answered.
  void AwaitAll();
  // Waits until every worker has ended and delivers the answers they left
  // queued: after it, a second answer has shown. False if a worker hangs.
  bool Settle();
  // Ids of the calls answered more than once, and answered off the main
  // thread; TearDown checks both.
  std::vector<int> AnsweredTwice();
  std::vector<int> AnsweredOffMainThread();
  Answer Peek(int id);
  // A result recorded as call `id`, for answers given by hand.
  std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> NewResult(
      int* id);

  std::shared_ptr<AnswerBook> book_ = std::make_shared<AnswerBook>();
  // One loop for the whole test program: a detached worker may still be
  // inside its wake-up call after the test that started it has ended.
  platform::NativeMessageLoop* loop_ = nullptr;
  int next_id_ = 1;
};

// A value of a map built by Map: anything an EncodableValue is made from, so
// that tables of arguments can say "text" or 5 rather than EncodableValue(..).
struct MapValue {
  template <typename T, typename = std::enable_if_t<
                            !std::is_same_v<std::decay_t<T>, MapValue>>>
  MapValue(T&& value) : value(std::forward<T>(value)) {}
  flutter::EncodableValue value;
};

// A map with string keys.
flutter::EncodableValue Map(
    std::initializer_list<std::pair<const char*, MapValue>> entries);

}  // namespace brenvo_test

#endif  // TESTS_NATIVE_BRIDGE_FIXTURE_H_
