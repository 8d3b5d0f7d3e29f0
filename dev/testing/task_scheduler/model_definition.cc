// A task definition with its principal and settings.
#include <wrl/client.h>

#include "testing/task_scheduler/model_object.h"
#include "testing/task_scheduler/model_parts.h"

namespace task_scheduler_model::internal {
namespace {

using Microsoft::WRL::ComPtr;

class Definition : public ModelObject<ITaskDefinition> {
 public:
  explicit Definition(std::shared_ptr<LiveDefinition> live)
      : ModelObject("ITaskDefinition"), live_(std::move(live)) {}

  const LiveDefinition& live() const { return *live_; }

  HRESULT STDMETHODCALLTYPE get_RegistrationInfo(IRegistrationInfo**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_RegistrationInfo(IRegistrationInfo*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  get_Triggers(ITriggerCollection** triggers) override {
    MODEL_ENTER("ITaskDefinition::get_Triggers");
    return GiveObject(MakeTriggerCollection(live_), triggers);
  }
  HRESULT STDMETHODCALLTYPE put_Triggers(ITriggerCollection*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Settings(ITaskSettings** settings) override {
    MODEL_ENTER("ITaskDefinition::get_Settings");
    return GiveObject(MakeSettings(live_), settings);
  }
  HRESULT STDMETHODCALLTYPE put_Settings(ITaskSettings*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Data(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Data(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Principal(IPrincipal** principal) override {
    MODEL_ENTER("ITaskDefinition::get_Principal");
    return GiveObject(MakePrincipal(live_), principal);
  }
  HRESULT STDMETHODCALLTYPE put_Principal(IPrincipal*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Actions(IActionCollection** actions) override {
    MODEL_ENTER("ITaskDefinition::get_Actions");
    return GiveObject(MakeActionCollection(live_), actions);
  }
  HRESULT STDMETHODCALLTYPE put_Actions(IActionCollection*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_XmlText(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_XmlText(BSTR) override { return E_NOTIMPL; }

 private:
  const std::shared_ptr<LiveDefinition> live_;
};

class Principal : public ModelObject<IPrincipal> {
 public:
  explicit Principal(std::shared_ptr<LiveDefinition> live)
      : ModelObject("IPrincipal"), live_(std::move(live)) {}

  HRESULT STDMETHODCALLTYPE get_Id(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Id(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DisplayName(BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_DisplayName(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_UserId(BSTR* user) override {
    MODEL_ENTER("IPrincipal::get_UserId");
    return GiveText(state().user_id, user);
  }
  HRESULT STDMETHODCALLTYPE put_UserId(BSTR user) override {
    MODEL_ENTER("IPrincipal::put_UserId");
    state().user_id = TextOf(user);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_LogonType(TASK_LOGON_TYPE* logon) override {
    MODEL_ENTER("IPrincipal::get_LogonType");
    return GiveValue(state().logon_type, logon);
  }
  HRESULT STDMETHODCALLTYPE put_LogonType(TASK_LOGON_TYPE logon) override {
    MODEL_ENTER("IPrincipal::put_LogonType");
    state().logon_type = logon;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_GroupId(BSTR* group) override {
    MODEL_ENTER("IPrincipal::get_GroupId");
    return GiveText(state().group_id, group);
  }
  HRESULT STDMETHODCALLTYPE put_GroupId(BSTR group) override {
    MODEL_ENTER("IPrincipal::put_GroupId");
    state().group_id = TextOf(group);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RunLevel(TASK_RUNLEVEL_TYPE* level) override {
    MODEL_ENTER("IPrincipal::get_RunLevel");
    return GiveValue(state().run_level, level);
  }
  HRESULT STDMETHODCALLTYPE put_RunLevel(TASK_RUNLEVEL_TYPE level) override {
    MODEL_ENTER("IPrincipal::put_RunLevel");
    state().run_level = level;
    return S_OK;
  }

 private:
  PrincipalState& state() { return live_->principal; }

  const std::shared_ptr<LiveDefinition> live_;
};

class Settings : public ModelObject<ITaskSettings> {
 public:
  explicit Settings(std::shared_ptr<LiveDefinition> live)
      : ModelObject("ITaskSettings"), live_(std::move(live)) {}

  HRESULT STDMETHODCALLTYPE get_AllowDemandStart(VARIANT_BOOL* allow) override {
    MODEL_ENTER("ITaskSettings::get_AllowDemandStart");
    return GiveValue(state().allow_demand_start, allow);
  }
  HRESULT STDMETHODCALLTYPE put_AllowDemandStart(VARIANT_BOOL allow) override {
    MODEL_ENTER("ITaskSettings::put_AllowDemandStart");
    state().allow_demand_start = allow;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_RestartInterval(BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_RestartInterval(BSTR) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_RestartCount(INT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_RestartCount(INT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE
  get_MultipleInstances(TASK_INSTANCES_POLICY* policy) override {
    MODEL_ENTER("ITaskSettings::get_MultipleInstances");
    return GiveValue(state().multiple_instances, policy);
  }
  HRESULT STDMETHODCALLTYPE
  put_MultipleInstances(TASK_INSTANCES_POLICY policy) override {
    MODEL_ENTER("ITaskSettings::put_MultipleInstances");
    state().multiple_instances = policy;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_StopIfGoingOnBatteries(VARIANT_BOOL* stop) override {
    MODEL_ENTER("ITaskSettings::get_StopIfGoingOnBatteries");
    return GiveValue(state().stop_if_going_on_batteries, stop);
  }
  HRESULT STDMETHODCALLTYPE
  put_StopIfGoingOnBatteries(VARIANT_BOOL stop) override {
    MODEL_ENTER("ITaskSettings::put_StopIfGoingOnBatteries");
    state().stop_if_going_on_batteries = stop;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_DisallowStartIfOnBatteries(VARIANT_BOOL* disallow) override {
    MODEL_ENTER("ITaskSettings::get_DisallowStartIfOnBatteries");
    return GiveValue(state().disallow_start_if_on_batteries, disallow);
  }
  HRESULT STDMETHODCALLTYPE
  put_DisallowStartIfOnBatteries(VARIANT_BOOL disallow) override {
    MODEL_ENTER("ITaskSettings::put_DisallowStartIfOnBatteries");
    state().disallow_start_if_on_batteries = disallow;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_AllowHardTerminate(VARIANT_BOOL* allow) override {
    MODEL_ENTER("ITaskSettings::get_AllowHardTerminate");
    return GiveValue(state().allow_hard_terminate, allow);
  }
  HRESULT STDMETHODCALLTYPE
  put_AllowHardTerminate(VARIANT_BOOL allow) override {
    MODEL_ENTER("ITaskSettings::put_AllowHardTerminate");
    state().allow_hard_terminate = allow;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE
  get_StartWhenAvailable(VARIANT_BOOL* start) override {
    MODEL_ENTER("ITaskSettings::get_StartWhenAvailable");
    return GiveValue(state().start_when_available, start);
  }
  HRESULT STDMETHODCALLTYPE
  put_StartWhenAvailable(VARIANT_BOOL start) override {
    MODEL_ENTER("ITaskSettings::put_StartWhenAvailable");
    state().start_when_available = start;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_XmlText(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_XmlText(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE
  get_RunOnlyIfNetworkAvailable(VARIANT_BOOL* run) override {
    MODEL_ENTER("ITaskSettings::get_RunOnlyIfNetworkAvailable");
    return GiveValue(state().run_only_if_network_available, run);
  }
  HRESULT STDMETHODCALLTYPE
  put_RunOnlyIfNetworkAvailable(VARIANT_BOOL run) override {
    MODEL_ENTER("ITaskSettings::put_RunOnlyIfNetworkAvailable");
    state().run_only_if_network_available = run;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ExecutionTimeLimit(BSTR* limit) override {
    MODEL_ENTER("ITaskSettings::get_ExecutionTimeLimit");
    return GiveText(state().execution_time_limit, limit);
  }
  HRESULT STDMETHODCALLTYPE put_ExecutionTimeLimit(BSTR limit) override {
    MODEL_ENTER("ITaskSettings::put_ExecutionTimeLimit");
    state().execution_time_limit = TextOf(limit);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* enabled) override {
    MODEL_ENTER("ITaskSettings::get_Enabled");
    return GiveValue(state().enabled, enabled);
  }
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL enabled) override {
    MODEL_ENTER("ITaskSettings::put_Enabled");
    state().enabled = enabled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DeleteExpiredTaskAfter(BSTR* delay) override {
    MODEL_ENTER("ITaskSettings::get_DeleteExpiredTaskAfter");
    return GiveText(state().delete_expired_task_after, delay);
  }
  HRESULT STDMETHODCALLTYPE put_DeleteExpiredTaskAfter(BSTR delay) override {
    MODEL_ENTER("ITaskSettings::put_DeleteExpiredTaskAfter");
    state().delete_expired_task_after = TextOf(delay);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Priority(INT* priority) override {
    MODEL_ENTER("ITaskSettings::get_Priority");
    return GiveValue(state().priority, priority);
  }
  HRESULT STDMETHODCALLTYPE put_Priority(INT priority) override {
    MODEL_ENTER("ITaskSettings::put_Priority");
    state().priority = priority;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Compatibility(TASK_COMPATIBILITY*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_Compatibility(TASK_COMPATIBILITY) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_Hidden(VARIANT_BOOL* hidden) override {
    MODEL_ENTER("ITaskSettings::get_Hidden");
    return GiveValue(state().hidden, hidden);
  }
  HRESULT STDMETHODCALLTYPE put_Hidden(VARIANT_BOOL hidden) override {
    MODEL_ENTER("ITaskSettings::put_Hidden");
    state().hidden = hidden;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IdleSettings(IIdleSettings**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_IdleSettings(IIdleSettings*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_RunOnlyIfIdle(VARIANT_BOOL* run) override {
    MODEL_ENTER("ITaskSettings::get_RunOnlyIfIdle");
    return GiveValue(state().run_only_if_idle, run);
  }
  HRESULT STDMETHODCALLTYPE put_RunOnlyIfIdle(VARIANT_BOOL run) override {
    MODEL_ENTER("ITaskSettings::put_RunOnlyIfIdle");
    state().run_only_if_idle = run;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WakeToRun(VARIANT_BOOL* wake) override {
    MODEL_ENTER("ITaskSettings::get_WakeToRun");
    return GiveValue(state().wake_to_run, wake);
  }
  HRESULT STDMETHODCALLTYPE put_WakeToRun(VARIANT_BOOL wake) override {
    MODEL_ENTER("ITaskSettings::put_WakeToRun");
    state().wake_to_run = wake;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NetworkSettings(INetworkSettings**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_NetworkSettings(INetworkSettings*) override {
    return E_NOTIMPL;
  }

 private:
  SettingsState& state() { return live_->settings; }

  const std::shared_ptr<LiveDefinition> live_;
};

}  // namespace

ComPtr<ITaskDefinition> MakeDefinition(std::shared_ptr<LiveDefinition> live) {
  return MakeObject<Definition>(std::move(live));
}

ComPtr<IPrincipal> MakePrincipal(std::shared_ptr<LiveDefinition> live) {
  return MakeObject<Principal>(std::move(live));
}

ComPtr<ITaskSettings> MakeSettings(std::shared_ptr<LiveDefinition> live) {
  return MakeObject<Settings>(std::move(live));
}

std::optional<DefinitionState> SnapshotOf(ITaskDefinition* definition) {
  const auto* model = dynamic_cast<const Definition*>(definition);
  if (model == nullptr) return std::nullopt;
  return model->live().Snapshot();
}

}  // namespace task_scheduler_model::internal
