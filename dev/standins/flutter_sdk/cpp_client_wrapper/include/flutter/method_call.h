#ifndef BRENVO_STANDIN_WRAPPER_METHOD_CALL_H_
#define BRENVO_STANDIN_WRAPPER_METHOD_CALL_H_

#include <memory>
#include <string>
#include <utility>

namespace flutter {

class EncodableValue;

// A method name and its arguments.
template <typename T = EncodableValue>
class MethodCall {
 public:
  MethodCall(const std::string& method_name, std::unique_ptr<T> arguments)
      : method_name_(method_name), arguments_(std::move(arguments)) {}
  virtual ~MethodCall() = default;

  MethodCall(MethodCall<T> const&) = delete;
  MethodCall& operator=(MethodCall<T> const&) = delete;

  const std::string& method_name() const { return method_name_; }

  // A decoded call always has arguments (null when none were sent); a call
  // built with none has no arguments at all.
  const T* arguments() const { return arguments_.get(); }

 private:
  std::string method_name_;
  std::unique_ptr<T> arguments_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_METHOD_CALL_H_
