#include "testing/task_scheduler/task_scheduler_model.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "testing/task_scheduler/model_object.h"
#include "testing/task_scheduler/model_parts.h"

namespace task_scheduler_model {
namespace {

struct ModelState {
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<Failure> failures;
  std::map<const void*, std::string> live_objects;
  std::map<std::wstring, DefinitionState> tasks;
  std::vector<Registration> registrations;
};

ModelState& State() {
  static ModelState state;
  return state;
}

std::string Narrow(const std::wstring& text) {
  std::string narrow;
  for (wchar_t unit : text) {
    narrow += (unit >= 0x20 && unit < 0x7f) ? static_cast<char>(unit) : '?';
  }
  return narrow;
}

}  // namespace

bool operator==(const PrincipalState& a, const PrincipalState& b) {
  return std::tie(a.user_id, a.group_id, a.logon_type, a.run_level) ==
         std::tie(b.user_id, b.group_id, b.logon_type, b.run_level);
}

bool operator==(const TriggerState& a, const TriggerState& b) {
  return std::tie(a.type, a.enabled, a.execution_time_limit, a.start_boundary,
                  a.end_boundary, a.delay, a.user_id) ==
         std::tie(b.type, b.enabled, b.execution_time_limit, b.start_boundary,
                  b.end_boundary, b.delay, b.user_id);
}

bool operator==(const ActionState& a, const ActionState& b) {
  return std::tie(a.type, a.path, a.arguments, a.working_directory) ==
         std::tie(b.type, b.path, b.arguments, b.working_directory);
}

namespace {

auto SettingsTie(const SettingsState& s) {
  return std::tie(
      s.enabled, s.start_when_available, s.disallow_start_if_on_batteries,
      s.stop_if_going_on_batteries, s.allow_hard_terminate,
      s.allow_demand_start, s.run_only_if_idle, s.run_only_if_network_available,
      s.wake_to_run, s.hidden, s.execution_time_limit,
      s.delete_expired_task_after, s.priority, s.multiple_instances);
}

}  // namespace

bool operator==(const SettingsState& a, const SettingsState& b) {
  return SettingsTie(a) == SettingsTie(b);
}

bool operator==(const DefinitionState& a, const DefinitionState& b) {
  return std::tie(a.principal, a.triggers, a.actions, a.settings) ==
         std::tie(b.principal, b.triggers, b.actions, b.settings);
}

void PrintTo(const DefinitionState& definition, std::ostream* out) {
  const PrincipalState& principal = definition.principal;
  *out << "\n  principal: user \"" << Narrow(principal.user_id) << "\" group \""
       << Narrow(principal.group_id) << "\" logon type " << principal.logon_type
       << " run level " << principal.run_level;
  for (const TriggerState& trigger : definition.triggers) {
    *out << "\n  trigger: type " << trigger.type << " enabled "
         << trigger.enabled << " limit \""
         << Narrow(trigger.execution_time_limit) << "\" start \""
         << Narrow(trigger.start_boundary) << "\" end \""
         << Narrow(trigger.end_boundary) << "\" delay \""
         << Narrow(trigger.delay) << "\" user \"" << Narrow(trigger.user_id)
         << "\"";
  }
  for (const ActionState& action : definition.actions) {
    *out << "\n  action: type " << action.type << " path \""
         << Narrow(action.path) << "\" (" << action.path.size()
         << " units) arguments \"" << Narrow(action.arguments)
         << "\" directory \"" << Narrow(action.working_directory) << "\"";
  }
  const SettingsState& settings = definition.settings;
  *out << "\n  settings: enabled " << settings.enabled << " when available "
       << settings.start_when_available << " no batteries "
       << settings.disallow_start_if_on_batteries << " stop on batteries "
       << settings.stop_if_going_on_batteries << " hard terminate "
       << settings.allow_hard_terminate << " demand start "
       << settings.allow_demand_start << " idle " << settings.run_only_if_idle
       << " network " << settings.run_only_if_network_available << " wake "
       << settings.wake_to_run << " hidden " << settings.hidden << " limit \""
       << Narrow(settings.execution_time_limit) << "\" delete after \""
       << Narrow(settings.delete_expired_task_after) << "\" priority "
       << settings.priority << " instances " << settings.multiple_instances
       << "\n";
}

void Reset() {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.calls.clear();
  state.failures.clear();
  state.tasks.clear();
  state.registrations.clear();
}

HRESULT CreateTaskService(ITaskService** service) {
  if (HRESULT result = internal::EnterCall("TaskService::Create");
      FAILED(result)) {
    return result;
  }
  return internal::GiveObject(internal::MakeService(), service);
}

void InjectFailure(const Failure& failure) {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.failures.push_back(failure);
}

std::vector<std::string> Calls() {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.calls;
}

int CallCount(const std::string& method) {
  const std::vector<std::string> calls = Calls();
  return static_cast<int>(std::count(calls.begin(), calls.end(), method));
}

std::vector<std::string> LiveObjects() {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  std::vector<std::string> types;
  for (const auto& entry : state.live_objects) types.push_back(entry.second);
  return types;
}

std::vector<Registration> Registrations() {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.registrations;
}

void StoreTask(const std::wstring& name, const DefinitionState& definition) {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.tasks[name] = definition;
}

std::optional<DefinitionState> StoredTask(const std::wstring& name) {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const auto found = state.tasks.find(name);
  if (found == state.tasks.end()) return std::nullopt;
  return found->second;
}

namespace internal {

HRESULT EnterCall(const std::string& method) {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.calls.push_back(method);
  for (auto failure = state.failures.begin(); failure != state.failures.end();
       ++failure) {
    if (failure->method != method) continue;
    if (failure->skip > 0) {
      --failure->skip;
      continue;
    }
    const HRESULT result = failure->result;
    if (!failure->always) state.failures.erase(failure);
    return result;
  }
  return S_OK;
}

void AddLiveObject(const void* object, const char* type) {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.live_objects[object] = type;
}

void RemoveLiveObject(const void* object) {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.live_objects.erase(object);
}

std::wstring TextOf(BSTR text) {
  if (text == nullptr) return {};
  return std::wstring(text, SysStringLen(text));
}

HRESULT GiveText(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

std::shared_ptr<LiveDefinition> LiveDefinition::From(
    const DefinitionState& state) {
  auto live = std::make_shared<LiveDefinition>();
  live->principal = state.principal;
  for (const TriggerState& trigger : state.triggers) {
    live->triggers.push_back(std::make_shared<TriggerState>(trigger));
  }
  for (const ActionState& action : state.actions) {
    live->actions.push_back(std::make_shared<ActionState>(action));
  }
  live->settings = state.settings;
  return live;
}

DefinitionState LiveDefinition::Snapshot() const {
  DefinitionState state;
  state.principal = principal;
  for (const auto& trigger : triggers) state.triggers.push_back(*trigger);
  for (const auto& action : actions) state.actions.push_back(*action);
  state.settings = settings;
  return state;
}

HRESULT TaskNotFound() { return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND); }

HRESULT WriteTask(const Registration& registration) {
  const LONG creation = registration.flags & TASK_CREATE_OR_UPDATE;
  if (registration.path.empty() || creation == 0 ||
      registration.flags != creation) {
    return E_INVALIDARG;
  }
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const bool exists = state.tasks.count(registration.path) != 0;
  if (exists && (creation & TASK_UPDATE) == 0) {
    return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
  }
  if (!exists && (creation & TASK_CREATE) == 0) return TaskNotFound();
  state.tasks[registration.path] = registration.definition;
  state.registrations.push_back(registration);
  return S_OK;
}

HRESULT SetTaskEnabled(const std::wstring& name, VARIANT_BOOL enabled) {
  ModelState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const auto found = state.tasks.find(name);
  if (found == state.tasks.end()) return TaskNotFound();
  found->second.settings.enabled = enabled;
  return S_OK;
}

}  // namespace internal
}  // namespace task_scheduler_model
