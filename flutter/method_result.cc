#include "flutter/method_result.h"

#include <cstdio>

namespace flutter {

bool MethodResult::TakeFirstAnswer() {
  if (answered_) {
    std::fputs("error: a method call was answered more than once\n", stderr);
    return false;
  }
  answered_ = true;
  return true;
}

void MethodResult::Success(const EncodableValue& result) {
  if (TakeFirstAnswer()) SuccessInternal(&result);
}

void MethodResult::Success() {
  if (TakeFirstAnswer()) SuccessInternal(nullptr);
}

void MethodResult::Error(const std::string& code, const std::string& message,
                         const EncodableValue* details) {
  if (TakeFirstAnswer()) ErrorInternal(code, message, details);
}

void MethodResult::NotImplemented() {
  if (TakeFirstAnswer()) NotImplementedInternal();
}

}  // namespace flutter
