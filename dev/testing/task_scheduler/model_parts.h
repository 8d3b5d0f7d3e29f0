#ifndef TESTING_TASK_SCHEDULER_MODEL_PARTS_H_
#define TESTING_TASK_SCHEDULER_MODEL_PARTS_H_

#include <taskschd.h>
#include <wrl/client.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/task_scheduler/task_scheduler_model.h"

// How the model's objects reach each other and the shared task store.
namespace task_scheduler_model::internal {

// A definition being edited. Its principal and settings objects work on it
// directly; trigger and action objects hold their own entry, so an object
// obtained before Clear() keeps working on the entry it had.
struct LiveDefinition {
  PrincipalState principal;
  std::vector<std::shared_ptr<TriggerState>> triggers;
  std::vector<std::shared_ptr<ActionState>> actions;
  SettingsState settings;

  static std::shared_ptr<LiveDefinition> From(const DefinitionState& state);
  DefinitionState Snapshot() const;
};

Microsoft::WRL::ComPtr<ITaskService> MakeService();
Microsoft::WRL::ComPtr<ITaskFolder> MakeRootFolder();
Microsoft::WRL::ComPtr<IRegisteredTask> MakeRegisteredTask(
    const std::wstring& name);
Microsoft::WRL::ComPtr<ITaskDefinition> MakeDefinition(
    std::shared_ptr<LiveDefinition> definition);
Microsoft::WRL::ComPtr<IPrincipal> MakePrincipal(
    std::shared_ptr<LiveDefinition> definition);
Microsoft::WRL::ComPtr<ITaskSettings> MakeSettings(
    std::shared_ptr<LiveDefinition> definition);
Microsoft::WRL::ComPtr<ITriggerCollection> MakeTriggerCollection(
    std::shared_ptr<LiveDefinition> definition);
Microsoft::WRL::ComPtr<IActionCollection> MakeActionCollection(
    std::shared_ptr<LiveDefinition> definition);

// The definition's values, when `definition` is one of the model's.
std::optional<DefinitionState> SnapshotOf(ITaskDefinition* definition);

// The task store. Registration follows the TASK_CREATE / TASK_UPDATE flags.
HRESULT WriteTask(const Registration& registration);
HRESULT SetTaskEnabled(const std::wstring& name, VARIANT_BOOL enabled);

HRESULT TaskNotFound();

}  // namespace task_scheduler_model::internal

#endif  // TESTING_TASK_SCHEDULER_MODEL_PARTS_H_
