#ifndef BRENVO_STANDIN_WRAPPER_METHOD_RESULT_H_
#define BRENVO_STANDIN_WRAPPER_METHOD_RESULT_H_

#include <string>

namespace flutter {

class EncodableValue;

// The answer to one method call: exactly one of Success, Error or
// NotImplemented, exactly once. What a second answer does is up to the
// implementation; the ones the channels create ignore it.
template <typename T = EncodableValue>
class MethodResult {
 public:
  MethodResult() = default;
  virtual ~MethodResult() = default;

  MethodResult(MethodResult const&) = delete;
  MethodResult& operator=(MethodResult const&) = delete;

  void Success(const T& result) { SuccessInternal(&result); }
  // A success without a value (null on the other side).
  void Success() { SuccessInternal(nullptr); }

  void Error(const std::string& error_code, const std::string& error_message,
             const T& error_details) {
    ErrorInternal(error_code, error_message, &error_details);
  }
  void Error(const std::string& error_code,
             const std::string& error_message = "") {
    ErrorInternal(error_code, error_message, nullptr);
  }

  void NotImplemented() { NotImplementedInternal(); }

 protected:
  // `result` is null for a success without a value.
  virtual void SuccessInternal(const T* result) = 0;
  // `error_details` is null when there are none.
  virtual void ErrorInternal(const std::string& error_code,
                             const std::string& error_message,
                             const T* error_details) = 0;
  virtual void NotImplementedInternal() = 0;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_METHOD_RESULT_H_
