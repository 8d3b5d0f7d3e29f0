// Every model object obtained is released and every string freed on every
// path: each scenario is run once cleanly, then again with each of its calls
// failing in turn.
#include <wrl/client.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "autostart/auto_start_outcomes.h"
#include "autostart/task_service.h"
#include "testing/task_memory_tracker.h"
#include "tests/windows/autostart/auto_start_fixture.h"

namespace brenvo {
namespace {

namespace model = task_scheduler_model;
namespace outcomes = auto_start_outcomes;
using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::IsEmpty;

struct Scenario {
  const char* label;
  std::function<void()> arrange;
  // Runs the work and checks what its answer promises.
  std::function<void()> run;
};

// A task that needs every kind of repair, disabled.
model::DefinitionState StaleTask() {
  model::DefinitionState definition = WantedDefinition(kOtherAppPath);
  definition.principal.group_id = L"S-1-5-32-545";
  definition.principal.run_level = TASK_RUNLEVEL_LUA;
  model::TriggerState time_trigger;
  time_trigger.type = TASK_TRIGGER_TIME;
  definition.triggers.insert(definition.triggers.begin(), time_trigger);
  definition.triggers.back().delay = L"PT1M";
  definition.actions.push_back(definition.actions[0]);
  definition.actions[0].working_directory = L"C:\\";
  definition.settings.run_only_if_idle = VARIANT_TRUE;
  definition.settings.delete_expired_task_after = L"PT1H";
  definition.settings.enabled = VARIANT_FALSE;
  return definition;
}

VARIANT_BOOL StoredEnabled() {
  const auto stored = model::StoredTask(kWideTaskName);
  return stored ? stored->settings.enabled : VARIANT_FALSE;
}

// A new task may only be reported created when it runs the program at
// logon.
void CheckEnabledAndRunnable() {
  const auto stored = model::StoredTask(kWideTaskName);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->settings.enabled, VARIANT_TRUE);
  ASSERT_FALSE(stored->triggers.empty());
  EXPECT_EQ(stored->triggers[0].type, TASK_TRIGGER_LOGON);
  ASSERT_FALSE(stored->actions.empty());
  EXPECT_EQ(stored->actions[0].type, TASK_ACTION_EXEC);
}

std::vector<Scenario> Scenarios() {
  return {
      {"create", [] {},
       [] {
         const AutoStartOutcome outcome =
             SetAutoStart("1", kTaskName, kAppPath);
         if (outcome.code.empty()) {
           CheckEnabledAndRunnable();
           EXPECT_EQ(model::StoredTask(kWideTaskName)->actions[0].path,
                     kWideAppPath);
           return;
         }
         // An error leaves nothing that could run at logon.
         EXPECT_EQ(model::StoredTask(kWideTaskName), std::nullopt);
         EXPECT_THAT(
             outcome,
             AnyOf(Eq(outcomes::kServiceFailed), Eq(outcomes::kConnectFailed),
                   Eq(outcomes::kGetFolderFailed), Eq(outcomes::kCreateFailed),
                   Eq(outcomes::kRegisterFailed)));
       }},
      {"enable and repair",
       [] { model::StoreTask(kWideTaskName, StaleTask()); },
       [] {
         const AutoStartOutcome outcome =
             SetAutoStart("1", kTaskName, kAppPath);
         // The answer and the task agree: success exactly when the task
         // runs at the next logon. The repair itself is best-effort.
         if (outcome.code.empty()) {
           EXPECT_EQ(StoredEnabled(), VARIANT_TRUE);
           return;
         }
         EXPECT_EQ(StoredEnabled(), VARIANT_FALSE);
         EXPECT_THAT(
             outcome,
             AnyOf(Eq(outcomes::kServiceFailed), Eq(outcomes::kConnectFailed),
                   Eq(outcomes::kGetFolderFailed), Eq(outcomes::kEnableFailed),
                   Eq(outcomes::kCreateFailed), Eq(outcomes::kRegisterFailed)));
       }},
      {"disable",
       [] { model::StoreTask(kWideTaskName, WantedDefinition(kWideAppPath)); },
       [] {
         const AutoStartOutcome outcome =
             SetAutoStart("0", kTaskName, kAppPath);
         if (outcome.code.empty()) {
           // Unless the task could not be found at all.
           if (model::CallCount("IRegisteredTask::put_Enabled") > 0) {
             EXPECT_EQ(StoredEnabled(), VARIANT_FALSE);
           }
           return;
         }
         EXPECT_THAT(outcome, AnyOf(Eq(outcomes::kServiceFailed),
                                    Eq(outcomes::kConnectFailed),
                                    Eq(outcomes::kGetFolderFailed),
                                    Eq(outcomes::kDisableFailed)));
         EXPECT_EQ(StoredEnabled(), VARIANT_TRUE);
       }},
      {"init refresh",
       [] {
         model::DefinitionState stale = StaleTask();
         stale.settings.enabled = VARIANT_TRUE;
         model::StoreTask(kWideTaskName, stale);
       },
       [] { InitAutoStartRefreshWork(InitArguments(kTaskName, kAppPath)); }},
      {"is enabled",
       [] { model::StoreTask(kWideTaskName, WantedDefinition(kWideAppPath)); },
       [] {
         if (IsAutoStartEnabled(kWideTaskName)) {
           EXPECT_EQ(StoredEnabled(), VARIANT_TRUE);
         }
       }},
  };
}

using ReleaseTest = ModelTest;

// The (method, earlier calls of it) of every call in `calls`.
std::vector<model::Failure> EachCallFailing(
    const std::vector<std::string>& calls) {
  std::vector<model::Failure> failures;
  for (auto call = calls.begin(); call != calls.end(); ++call) {
    const int earlier =
        static_cast<int>(std::count(calls.begin(), call, *call));
    failures.push_back({*call, E_FAIL, earlier});
  }
  const std::set<std::string> methods(calls.begin(), calls.end());
  for (const std::string& method : methods) {
    failures.push_back({method, E_FAIL, 0, /*always=*/true});
  }
  return failures;
}

TEST_F(ReleaseTest, EveryObjectIsReleasedWhicheverCallFails) {
  for (const Scenario& scenario : Scenarios()) {
    SCOPED_TRACE(scenario.label);
    model::Reset();
    scenario.arrange();
    scenario.run();
    const std::vector<std::string> clean_calls = model::Calls();
    ASSERT_THAT(model::LiveObjects(), IsEmpty());

    for (const model::Failure& failure : EachCallFailing(clean_calls)) {
      SCOPED_TRACE(failure.method + " after " + std::to_string(failure.skip) +
                   (failure.always ? " always" : " once"));
      model::Reset();
      scenario.arrange();
      model::InjectFailure(failure);

      scenario.run();

      ASSERT_THAT(model::LiveObjects(), IsEmpty());
      ASSERT_EQ(task_memory_tracker::Outstanding(), 0u);
    }
  }
}

TEST_F(ReleaseTest, TheStringTrackerCountsAStringLeftUnfreed) {
  const RootTaskFolder root = OpenRootTaskFolder();
  ASSERT_FALSE(root.failed_step);
  Microsoft::WRL::ComPtr<ITaskDefinition> definition;
  ASSERT_HRESULT_SUCCEEDED(root.service->NewTask(0, &definition));
  Microsoft::WRL::ComPtr<ITaskSettings> settings;
  ASSERT_HRESULT_SUCCEEDED(definition->get_Settings(&settings));
  const std::size_t before = task_memory_tracker::Outstanding();

  BSTR leaked = nullptr;
  ASSERT_HRESULT_SUCCEEDED(settings->get_ExecutionTimeLimit(&leaked));
  const std::size_t while_leaked = task_memory_tracker::Outstanding();
  SysFreeString(leaked);

  EXPECT_EQ(while_leaked, before + 1);
  EXPECT_EQ(task_memory_tracker::Outstanding(), before);
}

}  // namespace
}  // namespace brenvo
