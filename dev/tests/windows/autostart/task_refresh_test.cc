// The refresh: every property of the task brought back in line, nothing
// written back when nothing differs, and its best-effort steps.
#include "autostart/task_refresh.h"

#include <cwctype>
#include <functional>
#include <string>
#include <vector>

#include "tests/windows/autostart/auto_start_fixture.h"

namespace brenvo {

void PrintTo(RefreshResult result, std::ostream* out) {
  constexpr const char* kNames[] = {"task not read", "unchanged", "rewritten",
                                    "rewrite failed"};
  *out << kNames[static_cast<int>(result)];
}

namespace {

namespace model = task_scheduler_model;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using Mutation = std::function<void(model::DefinitionState*)>;

void NoChange(model::DefinitionState*) {}

model::TriggerState TimeTrigger() {
  model::TriggerState trigger;
  trigger.type = TASK_TRIGGER_TIME;
  trigger.start_boundary = L"2024-01-01T08:00:00";
  return trigger;
}

model::ActionState EmailAction() {
  model::ActionState action;
  action.type = TASK_ACTION_SEND_EMAIL;
  return action;
}

struct Deviation {
  const char* label;
  // Makes the stored task differ from the wanted one.
  Mutation stored;
  // What the wanted task looks like after the refresh, when it differs.
  Mutation expected = NoChange;
};

class TaskRefreshTest : public ModelTest {
 protected:
  // Stores the wanted task changed by `stored`, refreshes it, and returns
  // what the refresh did.
  static RefreshResult Refresh(const Mutation& stored) {
    model::DefinitionState definition = WantedDefinition(kWideAppPath);
    stored(&definition);
    model::StoreTask(kWideTaskName, definition);
    return RefreshAutoStartTask(kWideTaskName, kWideAppPath);
  }

  static model::DefinitionState Expected(const Mutation& expected) {
    model::DefinitionState definition = WantedDefinition(kWideAppPath);
    expected(&definition);
    return definition;
  }
};

void GroupWrittenAsSid(model::DefinitionState* definition) {
  definition->principal.group_id = L"S-1-5-32-545";
}

TEST_F(TaskRefreshTest, EveryPropertyThatDiffersIsRewrittenAndRegistered) {
  const Deviation deviations[] = {
      {"run level",
       [](auto* d) { d->principal.run_level = TASK_RUNLEVEL_LUA; }},
      {"group given as the SID", GroupWrittenAsSid, GroupWrittenAsSid},
      {"group in another case",
       [](auto* d) {
         d->principal.group_id = kUsersGroupName;
         for (wchar_t& unit : d->principal.group_id) unit = towlower(unit);
       },
       GroupWrittenAsSid},
      {"another group with a user",
       [](auto* d) {
         d->principal.group_id = L"Administrators";
         d->principal.user_id = L"someone";
       },
       GroupWrittenAsSid},
      {"logon type",
       [](auto* d) { d->principal.logon_type = TASK_LOGON_INTERACTIVE_TOKEN; }},
      {"no trigger", [](auto* d) { d->triggers.clear(); }},
      {"a time trigger first",
       [](auto* d) { d->triggers.insert(d->triggers.begin(), TimeTrigger()); }},
      {"logon trigger disabled",
       [](auto* d) { d->triggers[0].enabled = VARIANT_FALSE; }},
      {"logon trigger enabled as 1, not VARIANT_TRUE",
       [](auto* d) { d->triggers[0].enabled = 1; }},
      {"logon trigger limits, boundaries, delay and user",
       [](auto* d) {
         model::TriggerState& trigger = d->triggers[0];
         trigger.execution_time_limit = L"PT1H";
         trigger.start_boundary = L"2024-01-01T08:00:00";
         trigger.end_boundary = L"2030-01-01T08:00:00";
         trigger.delay = L"PT30S";
         trigger.user_id = L"someone";
       }},
      {"no action", [](auto* d) { d->actions.clear(); }},
      {"an e-mail action first",
       [](auto* d) { d->actions.insert(d->actions.begin(), EmailAction()); }},
      {"two executable actions",
       [](auto* d) { d->actions.push_back(d->actions[0]); }},
      {"path in another case",
       [](auto* d) {
         d->actions[0].path = L"c:\\program files\\brenvo\\brenvo.exe";
       }},
      {"path with a trailing NUL",
       [](auto* d) { d->actions[0].path.push_back(L'\0'); }},
      {"arguments", [](auto* d) { d->actions[0].arguments = L""; }},
      {"working directory",
       [](auto* d) { d->actions[0].working_directory = L"C:\\"; }},
      {"run only if idle",
       [](auto* d) { d->settings.run_only_if_idle = VARIANT_TRUE; }},
      {"no start on batteries, as 1",
       [](auto* d) { d->settings.disallow_start_if_on_batteries = 1; }},
      {"stopped when going on batteries",
       [](auto* d) { d->settings.stop_if_going_on_batteries = VARIANT_TRUE; }},
      {"run only if network available",
       [](auto* d) {
         d->settings.run_only_if_network_available = VARIANT_TRUE;
       }},
      {"execution time limit",
       [](auto* d) { d->settings.execution_time_limit = L"PT72H"; }},
      {"delete expired task after",
       [](auto* d) { d->settings.delete_expired_task_after = L"PT1H"; }},
  };
  for (const Deviation& deviation : deviations) {
    SCOPED_TRACE(deviation.label);
    model::Reset();

    EXPECT_EQ(Refresh(deviation.stored), RefreshResult::kRewritten);

    const std::vector<model::Registration> registrations =
        model::Registrations();
    ASSERT_THAT(registrations, SizeIs(1));
    EXPECT_EQ(registrations[0].flags, TASK_CREATE_OR_UPDATE);
    EXPECT_EQ(registrations[0].logon_type, TASK_LOGON_SERVICE_ACCOUNT);
    EXPECT_EQ(model::StoredTask(kWideTaskName), Expected(deviation.expected));
  }
}

TEST_F(TaskRefreshTest, ATaskInLineIsNotRegisteredAgain) {
  const Deviation cases[] = {
      {"the wanted task", NoChange},
      {"triggers after a first logon trigger",
       [](auto* d) { d->triggers.push_back(TimeTrigger()); }},
      // The refresh leaves start-when-available alone.
      {"start when available off",
       [](auto* d) { d->settings.start_when_available = VARIANT_FALSE; }},
  };
  for (const Deviation& test : cases) {
    SCOPED_TRACE(test.label);
    model::Reset();

    EXPECT_EQ(Refresh(test.stored), RefreshResult::kUnchanged);

    EXPECT_THAT(model::Registrations(), IsEmpty());
    EXPECT_EQ(model::StoredTask(kWideTaskName), Expected(test.stored));
  }
}

struct PartialRefresh {
  model::Failure failure;
  Mutation stored;
  Mutation expected;
  RefreshResult result = RefreshResult::kRewritten;
};

void StaleRunLevelAndPath(model::DefinitionState* d) {
  d->principal.run_level = TASK_RUNLEVEL_LUA;
  d->actions[0].path = kOtherAppPath;
}

TEST_F(TaskRefreshTest, AFailingStepKeepsWhatItDidAndTheNextStepsRun) {
  const PartialRefresh cases[] = {
      // A step that cannot start leaves its part alone.
      {{"ITaskDefinition::get_Principal", E_FAIL},
       StaleRunLevelAndPath,
       [](auto* d) { d->principal.run_level = TASK_RUNLEVEL_LUA; }},
      {{"ITriggerCollection::get_Count", E_FAIL},
       [](auto* d) {
         StaleRunLevelAndPath(d);
         d->triggers[0].enabled = VARIANT_FALSE;
       },
       [](auto* d) { d->triggers[0].enabled = VARIANT_FALSE; }},
      {{"ITaskDefinition::get_Actions", E_FAIL},
       StaleRunLevelAndPath,
       [](auto* d) { d->actions[0].path = kOtherAppPath; }},
      // A failing getter skips its property only.
      {{"IExecAction::get_Path", E_FAIL},
       [](auto* d) {
         d->actions[0].path = kOtherAppPath;
         d->actions[0].arguments.clear();
       },
       [](auto* d) { d->actions[0].path = kOtherAppPath; }},
      // A failing group setter leaves the user as it was.
      {{"IPrincipal::put_GroupId", E_NOTIMPL},
       [](auto* d) {
         d->principal.group_id = L"Administrators";
         d->principal.user_id = L"someone";
         d->principal.logon_type = TASK_LOGON_PASSWORD;
       },
       [](auto* d) {
         d->principal.group_id = L"Administrators";
         d->principal.user_id = L"someone";
       }},
      // A collection that cannot be cleared keeps its first trigger; with
      // nothing else to do, nothing is written.
      {{"ITriggerCollection::Clear", E_NOTIMPL},
       [](auto* d) { d->triggers = {TimeTrigger()}; },
       [](auto* d) { d->triggers = {TimeTrigger()}; },
       RefreshResult::kUnchanged},
      // A logon trigger that cannot be added still counts as a change.
      {{"ITriggerCollection::Create", E_NOTIMPL},
       [](auto* d) { d->triggers.clear(); },
       [](auto* d) { d->triggers.clear(); }},
  };
  for (const PartialRefresh& test : cases) {
    SCOPED_TRACE(test.failure.method);
    model::Reset();
    model::InjectFailure(test.failure);

    EXPECT_EQ(Refresh(test.stored), test.result);

    EXPECT_EQ(model::StoredTask(kWideTaskName), Expected(test.expected));
  }
}

TEST_F(TaskRefreshTest, AFailedRewriteIsReported) {
  model::InjectFailure({"ITaskFolder::RegisterTaskDefinition", E_ACCESSDENIED});

  EXPECT_EQ(Refresh(StaleRunLevelAndPath), RefreshResult::kRewriteFailed);

  EXPECT_EQ(model::StoredTask(kWideTaskName), Expected(StaleRunLevelAndPath));
}

TEST_F(TaskRefreshTest, AMissingTaskIsNotRead) {
  EXPECT_EQ(RefreshAutoStartTask(kWideTaskName, kWideAppPath),
            RefreshResult::kTaskNotRead);

  EXPECT_EQ(model::StoredTask(kWideTaskName), std::nullopt);
}

}  // namespace
}  // namespace brenvo
