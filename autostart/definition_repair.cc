#include "autostart/definition_repair.h"

#include <wrl/client.h>

#include "autostart/auto_start_task.h"
#include "autostart/com_support.h"
#include "autostart/logon_trigger.h"
#include "autostart/users_group.h"

namespace brenvo {
namespace {

using Microsoft::WRL::ComPtr;

// Rewrites a text property that differs from `wanted`.
template <typename Object, typename Getter, typename Setter>
void EnsureText(Object* object, Getter getter, Setter setter,
                const std::wstring& wanted, bool* changed) {
  // A failed getter gives no text and skips the property. An unset one may come back as a null
  // BSTR, which reads as empty and so matches a wanted L"" without a write.
  const std::optional<std::wstring> current = GetText(object, getter);
  if (!current || *current == wanted) return;
  *changed = true;
  CallWithText(object, setter, wanted);
}

// A setting that must read VARIANT_FALSE; any non-zero value counts as set.
struct FlagSetting {
  // The types are taken from one pair of accessors; the other settings in the table share its
  // VARIANT_BOOL signatures.
  decltype(&ITaskSettings::get_RunOnlyIfIdle) get;
  decltype(&ITaskSettings::put_RunOnlyIfIdle) put;
};

const FlagSetting kSettingsThatMustBeOff[] = {
    {&ITaskSettings::get_RunOnlyIfIdle, &ITaskSettings::put_RunOnlyIfIdle},
    {&ITaskSettings::get_DisallowStartIfOnBatteries,
     &ITaskSettings::put_DisallowStartIfOnBatteries},
    {&ITaskSettings::get_StopIfGoingOnBatteries,
     &ITaskSettings::put_StopIfGoingOnBatteries},
    {&ITaskSettings::get_RunOnlyIfNetworkAvailable,
     &ITaskSettings::put_RunOnlyIfNetworkAvailable},
};

// The first logon trigger, newly created when the collection has none first.
// Null when the step cannot go on.
ComPtr<ILogonTrigger> FirstLogonTrigger(ITriggerCollection* triggers,
                                        bool* changed) {
  LONG count = 0;
  if (FAILED(triggers->get_Count(&count))) return nullptr;
  ComPtr<ITrigger> trigger;
  if (count > 0) {
    TASK_TRIGGER_TYPE2 type;
    // Collection indexes start at 1, not 0.
    if (FAILED(triggers->get_Item(1, trigger.GetAddressOf())) ||
        FAILED(trigger->get_Type(&type))) {
      return nullptr;
    }
    // Clear drops the whole collection: a daily then a logon trigger become one new logon trigger,
    // while a logon then a daily one are left alone.
    if (type != TASK_TRIGGER_LOGON) {
      trigger.Reset();
      if (FAILED(triggers->Clear())) return nullptr;
    }
  }
  // Reached without a trigger both by an empty collection and by one that was just cleared.
  if (!trigger) {
    *changed = true;
    if (FAILED(triggers->Create(TASK_TRIGGER_LOGON, trigger.GetAddressOf()))) {
      return nullptr;
    }
  }
  // Delay and user are on ILogonTrigger, not on the ITrigger that the collection returns.
  ComPtr<ILogonTrigger> logon_trigger;
  if (FAILED(trigger.As(&logon_trigger))) return nullptr;
  return logon_trigger;
}

// The only action when it is an executable one, otherwise a new one in an
// emptied collection. Null when the step cannot go on.
ComPtr<IExecAction> OnlyExecAction(IActionCollection* actions) {
  LONG count = 0;
  if (FAILED(actions->get_Count(&count))) return nullptr;
  ComPtr<IAction> action;
  if (count > 0) {
    TASK_ACTION_TYPE type;
    if (FAILED(actions->get_Item(1, action.GetAddressOf())) ||
        FAILED(action->get_Type(&type))) {
      return nullptr;
    }
    // Two executable actions are cleared as well, even if the first one is right, because the task
    // must run one program only.
    if (type != TASK_ACTION_EXEC || count > 1) {
      action.Reset();
      if (FAILED(actions->Clear())) return nullptr;
    }
  }
  // No change flag is needed here: a new action has no arguments, so the later comparison with
  // kTrayArgument reports the change.
  if (!action &&
      FAILED(actions->Create(TASK_ACTION_EXEC, action.GetAddressOf()))) {
    return nullptr;
  }
  ComPtr<IExecAction> exec_action;
  if (FAILED(action.As(&exec_action))) return nullptr;
  return exec_action;
}

}  // namespace

bool EnsurePrincipal(ITaskDefinition* definition) {
  ComPtr<IPrincipal> principal;
  if (FAILED(definition->get_Principal(principal.GetAddressOf()))) return false;
  bool changed = false;
  const auto run_level =
      GetValue<TASK_RUNLEVEL_TYPE>(principal.Get(), &IPrincipal::get_RunLevel);
  if (run_level && *run_level != TASK_RUNLEVEL_HIGHEST) {
    changed = true;
    principal->put_RunLevel(TASK_RUNLEVEL_HIGHEST);
  }
  const auto group = GetText(principal.Get(), &IPrincipal::get_GroupId);
  if (group && *group != LookupUsersGroupName()) {
    changed = true;
    // The user is cleared only once the group is accepted, so a refused group leaves the stored
    // user in place.
    if (SUCCEEDED(CallWithText(principal.Get(), &IPrincipal::put_GroupId,
                               kUsersGroupSid))) {
      CallWithText(principal.Get(), &IPrincipal::put_UserId, L"");
    }
  }
  const auto logon_type =
      GetValue<TASK_LOGON_TYPE>(principal.Get(), &IPrincipal::get_LogonType);
  if (logon_type && *logon_type != TASK_LOGON_GROUP) {
    changed = true;
    principal->put_LogonType(TASK_LOGON_GROUP);
  }
  return changed;
}

bool EnsureLogonTrigger(ITaskDefinition* definition) {
  ComPtr<ITriggerCollection> triggers;
  if (FAILED(definition->get_Triggers(triggers.GetAddressOf()))) return false;
  bool changed = false;
  const ComPtr<ILogonTrigger> trigger =
      FirstLogonTrigger(triggers.Get(), &changed);
  if (!trigger) return changed;
  const auto enabled =
      GetValue<VARIANT_BOOL>(trigger.Get(), &ILogonTrigger::get_Enabled);
  // The test is against VARIANT_TRUE (-1), so a value of 1 is rewritten too.
  if (enabled && *enabled != VARIANT_TRUE) {
    changed = true;
    trigger->put_Enabled(VARIANT_TRUE);
  }
  ILogonTrigger* const logon = trigger.Get();
  EnsureText(logon, &ILogonTrigger::get_ExecutionTimeLimit,
             &ILogonTrigger::put_ExecutionTimeLimit, L"", &changed);
  EnsureText(logon, &ILogonTrigger::get_StartBoundary,
             &ILogonTrigger::put_StartBoundary, L"", &changed);
  EnsureText(logon, &ILogonTrigger::get_EndBoundary,
             &ILogonTrigger::put_EndBoundary, L"", &changed);
  EnsureText(logon, &ILogonTrigger::get_Delay, &ILogonTrigger::put_Delay, L"",
             &changed);
  EnsureText(logon, &ILogonTrigger::get_UserId, &ILogonTrigger::put_UserId, L"",
             &changed);
  return changed;
}

bool EnsureExecAction(ITaskDefinition* definition,
                      const std::wstring& app_path) {
  ComPtr<IActionCollection> actions;
  if (FAILED(definition->get_Actions(actions.GetAddressOf()))) return false;
  const ComPtr<IExecAction> action = OnlyExecAction(actions.Get());
  if (!action) return false;
  bool changed = false;
  EnsureText(action.Get(), &IExecAction::get_Path, &IExecAction::put_Path,
             app_path, &changed);
  EnsureText(action.Get(), &IExecAction::get_Arguments,
             &IExecAction::put_Arguments, kTrayArgument, &changed);
  EnsureText(action.Get(), &IExecAction::get_WorkingDirectory,
             &IExecAction::put_WorkingDirectory, L"", &changed);
  return changed;
}

bool EnsureSettings(ITaskDefinition* definition) {
  ComPtr<ITaskSettings> settings;
  if (FAILED(definition->get_Settings(settings.GetAddressOf()))) return false;
  bool changed = false;
  // A refused setter does not stop the loop; the settings after it are still tried.
  for (const FlagSetting& flag : kSettingsThatMustBeOff) {
    const auto value = GetValue<VARIANT_BOOL>(settings.Get(), flag.get);
    if (value && *value != VARIANT_FALSE) {
      changed = true;
      (settings.Get()->*flag.put)(VARIANT_FALSE);
    }
  }
  // The text must be exactly PT0S: PT72H is rewritten, and so is an empty text.
  EnsureText(settings.Get(), &ITaskSettings::get_ExecutionTimeLimit,
             &ITaskSettings::put_ExecutionTimeLimit, kNoExecutionTimeLimit,
             &changed);
  EnsureText(settings.Get(), &ITaskSettings::get_DeleteExpiredTaskAfter,
             &ITaskSettings::put_DeleteExpiredTaskAfter, L"", &changed);
  return changed;
}

}  // namespace brenvo
