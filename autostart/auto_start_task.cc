#include "autostart/auto_start_task.h"

#include <wrl/client.h>

#include "autostart/auto_start_request.h"
#include "autostart/com_support.h"
#include "autostart/task_service.h"

namespace brenvo {
namespace {

using Microsoft::WRL::ComPtr;

// Highest run level for the Users group. Only the run level is required;
// group and logon type are best-effort.
HRESULT SetUsersGroupPrincipal(ITaskDefinition* definition) {
  ComPtr<IPrincipal> principal;
  HRESULT result = definition->get_Principal(principal.GetAddressOf());
  if (FAILED(result)) return result;
  // A failure here stops the creation, while the group and logon type calls below drop their
  // results.
  result = principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST);
  if (FAILED(result)) return result;
  CallWithText(principal.Get(), &IPrincipal::put_GroupId, kUsersGroupSid);
  principal->put_LogonType(TASK_LOGON_GROUP);
  return S_OK;
}

// One logon trigger, left with its default properties.
HRESULT AddLogonTrigger(ITaskDefinition* definition) {
  ComPtr<ITriggerCollection> triggers;
  HRESULT result = definition->get_Triggers(triggers.GetAddressOf());
  if (FAILED(result)) return result;
  // The new trigger belongs to the collection; this pointer only receives the out parameter and
  // lets go on return.
  ComPtr<ITrigger> trigger;
  return triggers->Create(TASK_TRIGGER_LOGON, trigger.GetAddressOf());
}

// One action that runs the program hidden.
HRESULT AddTrayAction(ITaskDefinition* definition,
                      const std::wstring& app_path) {
  ComPtr<IActionCollection> actions;
  HRESULT result = definition->get_Actions(actions.GetAddressOf());
  if (FAILED(result)) return result;
  ComPtr<IAction> action;
  result = actions->Create(TASK_ACTION_EXEC, action.GetAddressOf());
  if (FAILED(result)) return result;
  // Create hands back the general action interface; path and arguments sit on the executable one.
  ComPtr<IExecAction> exec_action;
  result = action.As(&exec_action);
  if (FAILED(result)) return result;
  result = CallWithText(exec_action.Get(), &IExecAction::put_Path, app_path);
  if (FAILED(result)) return result;
  return CallWithText(exec_action.Get(), &IExecAction::put_Arguments,
                      kTrayArgument);
}

// Best-effort: a task with the default settings still starts at logon.
void ApplyCreationSettings(ITaskDefinition* definition) {
  ComPtr<ITaskSettings> settings;
  if (FAILED(definition->get_Settings(settings.GetAddressOf()))) return;
  settings->put_StartWhenAvailable(VARIANT_TRUE);
  settings->put_DisallowStartIfOnBatteries(VARIANT_FALSE);
  // Otherwise Windows stops the instance started at logon, with no shutdown,
  // the moment the computer goes onto batteries.
  settings->put_StopIfGoingOnBatteries(VARIANT_FALSE);
  CallWithText(settings.Get(), &ITaskSettings::put_ExecutionTimeLimit,
               kNoExecutionTimeLimit);
}

}  // namespace

bool IsAutoStartTaskEnabled(const std::wstring& task_name) {
  // Answered without the Task Scheduler: such a name never names the task.
  if (!IsRootFolderTaskName(task_name)) return false;
  const RootTaskFolder root = OpenRootTaskFolder();
  if (root.failed_step) return false;
  ComPtr<IRegisteredTask> task;
  if (FAILED(GetRegisteredTask(root.folder.Get(), task_name, &task))) {
    return false;
  }
  VARIANT_BOOL enabled = VARIANT_FALSE;
  return SUCCEEDED(task->get_Enabled(&enabled)) && enabled == VARIANT_TRUE;
}

HRESULT RegisterAutoStartTask(ITaskFolder* folder,
                              const std::wstring& task_name,
                              ITaskDefinition* definition) {
  // Passed for user, password and security descriptor alike, which leaves all three empty.
  const Variant none;
  ComPtr<IRegisteredTask> registered;
  return CallWithText(folder, &ITaskFolder::RegisterTaskDefinition, task_name,
                      definition, TASK_CREATE_OR_UPDATE, none.get(), none.get(),
                      TASK_LOGON_SERVICE_ACCOUNT, none.get(),
                      registered.GetAddressOf());
}

CreateTaskResult CreateAutoStartTask(const std::wstring& task_name,
                                     const std::wstring& app_path) {
  const RootTaskFolder root = OpenRootTaskFolder();
  if (root.failed_step) return CreateTaskResult::kStepFailed;
  ComPtr<ITaskDefinition> definition;
  // The chain stops at its first failure, and NewTask must come first because the helpers use the
  // definition without a null check.
  if (FAILED(root.service->NewTask(0, definition.GetAddressOf())) ||
      FAILED(SetUsersGroupPrincipal(definition.Get())) ||
      FAILED(AddLogonTrigger(definition.Get())) ||
      FAILED(AddTrayAction(definition.Get(), app_path))) {
    return CreateTaskResult::kStepFailed;
  }
  ApplyCreationSettings(definition.Get());
  if (FAILED(RegisterAutoStartTask(root.folder.Get(), task_name,
                                   definition.Get()))) {
    return CreateTaskResult::kRegistrationFailed;
  }
  return CreateTaskResult::kRegistered;
}

}  // namespace brenvo
