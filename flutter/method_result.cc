/*
 * Forwards the public answers to the virtuals a subclass implements; both Success overloads reach
 * one override, told apart by a null pointer.
 */
#include "flutter/method_result.h"

namespace flutter {

void MethodResult::Success(const EncodableValue& result) {
  SuccessInternal(&result);
}

void MethodResult::Success() { SuccessInternal(nullptr); }

void MethodResult::Error(const std::string& code, const std::string& message,
                         const EncodableValue* details) {
  ErrorInternal(code, message, details);
}

void MethodResult::NotImplemented() { NotImplementedInternal(); }

}  // namespace flutter
