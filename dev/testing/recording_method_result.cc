#include "testing/recording_method_result.h"

#include <utility>

namespace brenvo_test {
namespace {

// An answer of `kind` given now on this thread.
RecordedAnswer Given(RecordedAnswer::Kind kind) {
  RecordedAnswer answer;
  answer.at = std::chrono::steady_clock::now();
  answer.kind = kind;
  answer.thread = std::this_thread::get_id();
  return answer;
}

}  // namespace

RecordingMethodResult::RecordingMethodResult(OnAnswer on_answer,
                                             std::function<void()> on_release)
    : on_answer_(std::move(on_answer)), on_release_(std::move(on_release)) {}

RecordingMethodResult::~RecordingMethodResult() {
  if (on_release_) on_release_();
}

void RecordingMethodResult::SuccessInternal(
    const flutter::EncodableValue* result) {
  RecordedAnswer answer = Given(RecordedAnswer::kSuccess);
  if (result != nullptr) answer.value = *result;
  on_answer_(answer);
}

void RecordingMethodResult::ErrorInternal(
    const std::string& code, const std::string& message,
    const flutter::EncodableValue* details) {
  RecordedAnswer answer = Given(RecordedAnswer::kError);
  answer.code = code;
  answer.message = message;
  if (details != nullptr) answer.details = *details;
  on_answer_(answer);
}

void RecordingMethodResult::NotImplementedInternal() {
  on_answer_(Given(RecordedAnswer::kNotImplemented));
}

void AnswerAgain(const RecordedAnswer& answer,
                 flutter::MethodResult<flutter::EncodableValue>& result) {
  switch (answer.kind) {
    case RecordedAnswer::kSuccess:
      if (answer.value) {
        result.Success(*answer.value);
      } else {
        result.Success();
      }
      return;
    case RecordedAnswer::kError:
      if (answer.details) {
        result.Error(answer.code, answer.message, *answer.details);
      } else {
        result.Error(answer.code, answer.message);
      }
      return;
    case RecordedAnswer::kNotImplemented:
      result.NotImplemented();
      return;
    case RecordedAnswer::kPending:
      return;
  }
}

}  // namespace brenvo_test
