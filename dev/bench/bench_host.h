#ifndef BENCH_BENCH_HOST_H_
#define BENCH_BENCH_HOST_H_

#include <flutter/encodable_value.h>
#include <flutter/method_call.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "bench/answer_slot.h"
#include "bridge/main_thread_queue.h"
#include "platform/native_window.h"

namespace brenvo_bench {

// The host's main thread as the benchmarks drive it: a native message loop
// that runs the bridge's reply queue, with the demo engine loaded through
// "access" and initialised through "init", as the interface would do.
class BenchHost {
 public:
  // The first call makes the calling thread the main thread.
  static BenchHost& Get();

  platform::NativeMessageLoop& loop() { return loop_; }

  // Runs the loop until `slot` is answered; false after a limit that only a
  // lost answer reaches.
  bool Await(const AnswerSlot& slot);
  // Sends one call through the channel's handler and returns its slot.
  std::shared_ptr<AnswerSlot> Send(
      const flutter::MethodCall<flutter::EncodableValue>& call);
  std::shared_ptr<AnswerSlot> Send(
      const std::string& method,
      flutter::EncodableValue arguments = flutter::EncodableValue());

  // The longest single run of the reply queue since the last reset.
  double LongestReplyRunNanoseconds() const { return longest_reply_run_; }
  void ResetLongestReplyRun() { longest_reply_run_ = 0; }

 private:
  BenchHost();
  void RunReplies();

  platform::NativeMessageLoop loop_{[this](unsigned message) {
    if (message == brenvo::kRunPendingTasksMessage) RunReplies();
  }};
  double longest_reply_run_ = 0;
};

flutter::MethodCall<flutter::EncodableValue> MakeCall(
    const std::string& method,
    flutter::EncodableValue arguments = flutter::EncodableValue());

// A map of texts with text keys.
flutter::EncodableValue TextMap(
    std::initializer_list<std::pair<const char*, const char*>> pairs);

// A typical "set_hive" argument map.
flutter::EncodableValue SetHiveArguments();

}  // namespace brenvo_bench

#endif  // BENCH_BENCH_HOST_H_
