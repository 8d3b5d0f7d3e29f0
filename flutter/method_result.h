#ifndef FLUTTER_METHOD_RESULT_H_
#define FLUTTER_METHOD_RESULT_H_

#include <string>

#include "flutter/encodable_value.h"

namespace flutter {

// The answer to one method call. Each answer is passed on as given: the
// result a channel makes for a message lets only the first through.
// Destroying a result that was never answered leaves the call pending on the
// interface side.
class MethodResult {
 public:
  MethodResult() = default;
  virtual ~MethodResult() = default;
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;

  void Success(const EncodableValue& result);
  void Success();
  void Error(const std::string& code, const std::string& message = "",
             const EncodableValue* details = nullptr);
  void NotImplemented();

 protected:
  // `result` is null for a success without a value.
  virtual void SuccessInternal(const EncodableValue* result) = 0;
  virtual void ErrorInternal(const std::string& code,
                             const std::string& message,
                             const EncodableValue* details) = 0;
  virtual void NotImplementedInternal() = 0;
};

}  // namespace flutter

#endif  // FLUTTER_METHOD_RESULT_H_
