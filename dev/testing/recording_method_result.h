#ifndef TESTING_RECORDING_METHOD_RESULT_H_
#define TESTING_RECORDING_METHOD_RESULT_H_

#include <flutter/encodable_value.h>
#include <flutter/method_result.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace brenvo_test {

// One answer given to a method call, as the interface would read it.
struct RecordedAnswer {
  enum Kind { kPending, kSuccess, kError, kNotImplemented } kind = kPending;
  std::optional<flutter::EncodableValue> value;  // nothing: no value
  std::string code;
  std::string message;
  std::optional<flutter::EncodableValue> details;  // an error's
  std::thread::id thread;                          // the thread that answered
  std::chrono::steady_clock::time_point at;        // when, read first
};

// The interface's end of a call as a test sees it: it hands every answer
// given to it to `on_answer`, on the answering thread. It sits below the
// channel's once-only gate, so a second answer reaches it too.
// `on_release` runs when the result is destroyed. What the test keeps is
// its own; keep it shared with the callbacks, so that an answer that comes
// after the test stopped looking cannot write into freed memory.
class RecordingMethodResult
    : public flutter::MethodResult<flutter::EncodableValue> {
 public:
  using OnAnswer = std::function<void(const RecordedAnswer&)>;

  explicit RecordingMethodResult(OnAnswer on_answer,
                                 std::function<void()> on_release = nullptr);
  ~RecordingMethodResult() override;

 protected:
  void SuccessInternal(const flutter::EncodableValue* result) override;
  void ErrorInternal(const std::string& code, const std::string& message,
                     const flutter::EncodableValue* details) override;
  void NotImplementedInternal() override;

 private:
  OnAnswer on_answer_;
  std::function<void()> on_release_;
};

// Gives `answer` to `result` as it was given.
void AnswerAgain(const RecordedAnswer& answer,
                 flutter::MethodResult<flutter::EncodableValue>& result);

}  // namespace brenvo_test

#endif  // TESTING_RECORDING_METHOD_RESULT_H_
