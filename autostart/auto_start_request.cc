/*
 * Turns the untyped argument map into a typed request and tests it for completeness.
 */
#include "autostart/auto_start_request.h"

#include "bridge/arguments.h"

namespace brenvo {

AutoStartRequest ReadAutoStartRequest(const flutter::EncodableMap& arguments) {
  AutoStartRequest request;
  request.enable = GetStringArgument(arguments, "enable") == "1";
  request.task_name = Utf8ToUtf16(GetStringArgument(arguments, "taskName"));
  request.app_path = Utf8ToUtf16(GetStringArgument(arguments, "appPath"));
  return request;
}

bool IsComplete(const AutoStartRequest& request) {
  // Switching off needs the program path too, although disabling never uses it.
  return !request.task_name.empty() && !request.app_path.empty();
}

}  // namespace brenvo
