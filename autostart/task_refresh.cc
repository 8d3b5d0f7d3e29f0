/*
 * Reads a task's definition, runs the repair steps on it and writes it back under the same name if
 * one of them reports a change. The definition is edited in memory, so the registered task stays
 * as it was until the registration succeeds.
 */
#include "autostart/task_refresh.h"

#include <wrl/client.h>

#include "autostart/auto_start_task.h"
#include "autostart/definition_repair.h"
#include "autostart/task_service.h"

namespace brenvo {

using Microsoft::WRL::ComPtr;

RefreshResult RefreshAutoStartTask(const std::wstring& task_name,
                                   const std::wstring& app_path) {
  const RootTaskFolder root = OpenRootTaskFolder();
  if (root.failed_step) return RefreshResult::kTaskNotRead;
  ComPtr<IRegisteredTask> task;
  ComPtr<ITaskDefinition> definition;
  // The lookup comes first, as the second call goes through the pointer it fills.
  if (FAILED(GetRegisteredTask(root.folder.Get(), task_name, &task)) ||
      FAILED(task->get_Definition(definition.GetAddressOf()))) {
    return RefreshResult::kTaskNotRead;
  }
  // Every step runs, whatever the ones before it did.
  const bool principal_changed = EnsurePrincipal(definition.Get());
  const bool trigger_changed = EnsureLogonTrigger(definition.Get());
  const bool action_changed = EnsureExecAction(definition.Get(), app_path);
  const bool settings_changed = EnsureSettings(definition.Get());
  // Tests stored results, not the calls themselves: joined by ||, they would stop at the first
  // step that returns true.
  if (!principal_changed && !trigger_changed && !action_changed &&
      !settings_changed) {
    return RefreshResult::kUnchanged;
  }
  if (FAILED(RegisterAutoStartTask(root.folder.Get(), task_name,
                                   definition.Get()))) {
    return RefreshResult::kRewriteFailed;
  }
  return RefreshResult::kRewritten;
}

}  // namespace brenvo
