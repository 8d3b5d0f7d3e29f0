#ifndef TESTING_TASK_SCHEDULER_TASK_SCHEDULER_MODEL_H_
#define TESTING_TASK_SCHEDULER_TASK_SCHEDULER_MODEL_H_

#include <taskschd.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// An in-process model of the Task Scheduler 2.0 COM objects: a service, its
// root folder, registered tasks and their definitions. Registered tasks
// outlive every connection, as they do on Windows, until Reset(). Every call
// is logged and any call can be made to fail; every object is counted so a
// test can show that all of them were released. Thread-safe.
namespace task_scheduler_model {

// The values of a task definition that the model keeps. Defaults are those
// of a new definition or a new trigger or action.
struct PrincipalState {
  std::wstring user_id;
  std::wstring group_id;
  TASK_LOGON_TYPE logon_type = TASK_LOGON_INTERACTIVE_TOKEN;
  TASK_RUNLEVEL_TYPE run_level = TASK_RUNLEVEL_LUA;
};

struct TriggerState {
  TASK_TRIGGER_TYPE2 type = TASK_TRIGGER_LOGON;
  VARIANT_BOOL enabled = VARIANT_TRUE;
  std::wstring execution_time_limit;
  std::wstring start_boundary;
  std::wstring end_boundary;
  std::wstring delay;  // a time trigger's random delay
  std::wstring user_id;
};

struct ActionState {
  TASK_ACTION_TYPE type = TASK_ACTION_EXEC;
  std::wstring path;
  std::wstring arguments;
  std::wstring working_directory;
};

// Those of ITaskService::NewTask, which Windows keeps for every setting a
// definition does not set.
struct SettingsState {
  VARIANT_BOOL enabled = VARIANT_TRUE;
  VARIANT_BOOL start_when_available = VARIANT_FALSE;
  VARIANT_BOOL disallow_start_if_on_batteries = VARIANT_TRUE;
  VARIANT_BOOL stop_if_going_on_batteries = VARIANT_TRUE;
  VARIANT_BOOL allow_hard_terminate = VARIANT_TRUE;
  VARIANT_BOOL allow_demand_start = VARIANT_TRUE;
  VARIANT_BOOL run_only_if_idle = VARIANT_FALSE;
  VARIANT_BOOL run_only_if_network_available = VARIANT_FALSE;
  VARIANT_BOOL wake_to_run = VARIANT_FALSE;
  VARIANT_BOOL hidden = VARIANT_FALSE;
  std::wstring execution_time_limit = L"PT72H";
  std::wstring delete_expired_task_after;
  // 7: the below-normal priority class.
  INT priority = 7;
  TASK_INSTANCES_POLICY multiple_instances = TASK_INSTANCES_IGNORE_NEW;
};

struct DefinitionState {
  PrincipalState principal;
  std::vector<TriggerState> triggers;
  std::vector<ActionState> actions;
  SettingsState settings;
};

bool operator==(const PrincipalState& a, const PrincipalState& b);
bool operator==(const TriggerState& a, const TriggerState& b);
bool operator==(const ActionState& a, const ActionState& b);
bool operator==(const SettingsState& a, const SettingsState& b);
bool operator==(const DefinitionState& a, const DefinitionState& b);
void PrintTo(const DefinitionState& definition, std::ostream* out);

// One ITaskFolder::RegisterTaskDefinition call that wrote a task.
struct Registration {
  std::wstring path;
  LONG flags = 0;
  TASK_LOGON_TYPE logon_type = TASK_LOGON_NONE;
  VARTYPE user_type = VT_EMPTY;
  VARTYPE password_type = VT_EMPTY;
  VARTYPE sddl_type = VT_EMPTY;
  DefinitionState definition;
};

// Makes the `skip`+1-th call of `method` fail with `result` (and every later
// call too when `always`). Methods are named "Interface::Method", e.g.
// "ITaskFolder::GetTask"; creating the service is "TaskService::Create";
// QueryInterface is named after the object's type, e.g.
// "IExecAction::QueryInterface".
struct Failure {
  std::string method;
  HRESULT result = E_FAIL;
  int skip = 0;
  bool always = false;
};

// Forgets every task, call, registration and failure. Objects still alive
// keep working on what they hold.
void Reset();

// Creates a service object: the factory that tests install in place of
// CoCreateInstance.
HRESULT CreateTaskService(ITaskService** service);

void InjectFailure(const Failure& failure);

// Every modelled call so far, in order, by name.
std::vector<std::string> Calls();
// How many times `method` was called.
int CallCount(const std::string& method);

// The type names of the model objects still alive.
std::vector<std::string> LiveObjects();

std::vector<Registration> Registrations();

// Puts a task in the root folder as if it had been registered earlier.
void StoreTask(const std::wstring& name, const DefinitionState& definition);
std::optional<DefinitionState> StoredTask(const std::wstring& name);

}  // namespace task_scheduler_model

#endif  // TESTING_TASK_SCHEDULER_TASK_SCHEDULER_MODEL_H_
