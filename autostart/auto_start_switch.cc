#include "autostart/auto_start_switch.h"

#include <windows.h>
#include <wrl/client.h>

#include "autostart/auto_start_outcomes.h"
#include "autostart/auto_start_task.h"
#include "autostart/task_refresh.h"
#include "autostart/task_service.h"

namespace brenvo {
namespace {

using Microsoft::WRL::ComPtr;
namespace outcomes = auto_start_outcomes;

AutoStartOutcome ServiceFailure(TaskServiceStep step) {
  switch (step) {
    case TaskServiceStep::kCreate:
      return outcomes::kServiceFailed;
    case TaskServiceStep::kConnect:
      return outcomes::kConnectFailed;
    case TaskServiceStep::kGetFolder:
      return outcomes::kGetFolderFailed;
  }
  return outcomes::kServiceFailed;
}

AutoStartOutcome SwitchExistingTask(IRegisteredTask* task,
                                    const AutoStartRequest& request) {
  if (FAILED(
          task->put_Enabled(request.enable ? VARIANT_TRUE : VARIANT_FALSE))) {
    return request.enable ? outcomes::kEnableFailed : outcomes::kDisableFailed;
  }
  if (!request.enable) return outcomes::kSuccess;
  // The task is enabled now and runs at the next logon, so the answer is
  // success whatever the repair does: an error here would show start at
  // logon off while it is on. A repair that cannot be written back leaves
  // the old definition, and every "init" tries it again.
  RefreshAutoStartTask(request.task_name, request.app_path);
  return outcomes::kSuccess;
}

AutoStartOutcome CreateTask(const AutoStartRequest& request) {
  switch (CreateAutoStartTask(request.task_name, request.app_path)) {
    case CreateTaskResult::kRegistered:
      return outcomes::kSuccess;
    case CreateTaskResult::kStepFailed:
      return outcomes::kCreateFailed;
    case CreateTaskResult::kRegistrationFailed:
      return outcomes::kRegisterFailed;
  }
  return outcomes::kCreateFailed;
}

}  // namespace

AutoStartOutcome SwitchAutoStart(const AutoStartRequest& request) {
  const RootTaskFolder root = OpenRootTaskFolder();
  if (root.failed_step) return ServiceFailure(*root.failed_step);
  // Any failure to get the task counts as the task not being there.
  ComPtr<IRegisteredTask> task;
  if (SUCCEEDED(
          GetRegisteredTask(root.folder.Get(), request.task_name, &task))) {
    return SwitchExistingTask(task.Get(), request);
  }
  if (!request.enable) return outcomes::kSuccess;
  return CreateTask(request);
}

}  // namespace brenvo
