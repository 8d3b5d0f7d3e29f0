#include "autostart/auto_start_request.h"

#include "autostart/auto_start_outcomes.h"
#include "bridge/arguments.h"

namespace brenvo {

AutoStartRequest ReadAutoStartRequest(const flutter::EncodableMap& arguments) {
  AutoStartRequest request;
  request.enable = GetStringArgument(arguments, "enable") == "1";
  request.task_name = Utf8ToUtf16(GetStringArgument(arguments, "taskName"));
  request.app_path = Utf8ToUtf16(GetStringArgument(arguments, "appPath"));
  return request;
}

bool IsRootFolderTaskName(const std::wstring& task_name) {
  return !task_name.empty() && task_name.find_first_of(std::wstring(
                                   L"\\/\0", 3)) == std::wstring::npos;
}

std::optional<AutoStartOutcome> RefusedRequest(
    const AutoStartRequest& request) {
  if (request.task_name.empty() || request.app_path.empty()) {
    return auto_start_outcomes::kInvalidArguments;
  }
  if (!IsRootFolderTaskName(request.task_name)) {
    return auto_start_outcomes::kTaskNameNotInRootFolder;
  }
  return std::nullopt;
}

}  // namespace brenvo
