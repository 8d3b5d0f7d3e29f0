#include <mutex>

#include "autostart/auto_start.h"
#include "autostart/auto_start_outcomes.h"
#include "autostart/auto_start_request.h"
#include "autostart/auto_start_switch.h"
#include "autostart/auto_start_task.h"
#include "autostart/com_support.h"
#include "autostart/task_refresh.h"
#include "bridge/arguments.h"

namespace brenvo {

void IsAutoStartEnabledWork(const std::wstring& task_name,
                            const std::function<void(bool)>& answer) {
  const ComApartment apartment;
  answer(IsAutoStartTaskEnabled(task_name));
}

void SetAutoStartWork(
    const flutter::EncodableMap& arguments,
    const std::function<void(const AutoStartOutcome&)>& answer) {
  const ComApartment apartment;
  const AutoStartRequest request = ReadAutoStartRequest(arguments);
  if (const auto refused = RefusedRequest(request)) {
    answer(*refused);
    return;
  }
  const std::lock_guard<std::mutex> lock(AutoStartLock());
  answer(SwitchAutoStart(request));
}

void InitAutoStartRefreshWork(const flutter::EncodableMap& arguments) {
  const ComApartment apartment;
  const std::wstring task_name =
      Utf8ToUtf16(GetStringArgument(arguments, "taskName"));
  const std::wstring app_path =
      Utf8ToUtf16(GetStringArgument(arguments, "appPath"));
  // Without a program path there is nothing to bring the task in line with:
  // an empty path would only break the task's action.
  if (task_name.empty() || app_path.empty()) return;
  // Deliberately outside the lock: a writer may be part-way through.
  if (!IsAutoStartTaskEnabled(task_name)) return;
  const std::lock_guard<std::mutex> lock(AutoStartLock());
  RefreshAutoStartTask(task_name, app_path);
}

}  // namespace brenvo
