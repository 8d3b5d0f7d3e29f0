#ifndef TESTS_NATIVE_BRIDGE_FIXTURE_H_
#define TESTS_NATIVE_BRIDGE_FIXTURE_H_

#include <flutter/encodable_value.h>
#include <flutter/method_result.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "testing/fake_engine.h"
#include "testing/main_loop.h"
#include "testing/recording_method_result.h"

namespace brenvo_test {

// What one call was answered, as the interface would see it: its first
// answer, and how it was answered.
struct Answer : RecordedAnswer {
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

// Polls `done` until it holds or `limit` passes; returns whether it holds.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(30));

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
  MainLoop* loop_ = nullptr;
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
