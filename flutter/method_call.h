/*
 * Carries one decoded method call, a name with its arguments, from the codec to a channel's
 * handler.
 */
#ifndef FLUTTER_METHOD_CALL_H_
#define FLUTTER_METHOD_CALL_H_

#include <memory>
#include <string>

#include "flutter/encodable_value.h"

namespace flutter {

class MethodCall {
 public:
  // Takes ownership of the arguments. A null pointer is swapped for a default EncodableValue, so
  // handlers can dereference arguments() unchecked.
  MethodCall(std::string method_name, std::unique_ptr<EncodableValue> arguments)
      : method_name_(std::move(method_name)),
        arguments_(arguments ? std::move(arguments)
                             : std::make_unique<EncodableValue>()) {}

  const std::string& method_name() const { return method_name_; }
  // Never null: absent arguments are the null value.
  const EncodableValue* arguments() const { return arguments_.get(); }

 private:
  std::string method_name_;
  std::unique_ptr<EncodableValue> arguments_;
};

}  // namespace flutter

#endif  // FLUTTER_METHOD_CALL_H_
