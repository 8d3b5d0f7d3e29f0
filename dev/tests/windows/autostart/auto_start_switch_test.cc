// "set_auto_start": creating, enabling with repair, disabling, and every
// answer it can give.
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "autostart/auto_start_outcomes.h"
#include "tests/windows/autostart/auto_start_fixture.h"

namespace brenvo {
namespace {

namespace model = task_scheduler_model;
namespace outcomes = auto_start_outcomes;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using SetAutoStartTest = ModelTest;

model::DefinitionState Disabled(model::DefinitionState definition) {
  definition.settings.enabled = VARIANT_FALSE;
  return definition;
}

TEST_F(SetAutoStartTest, EnablingCreatesTheTaskFromNothing) {
  // Non-ASCII on purpose: the path crosses from UTF-8 to UTF-16.
  const std::string app_path = "C:\\Programme\\Brenv\xc3\xb6\\Brenvo.exe";
  const std::wstring wide_app_path = L"C:\\Programme\\Brenv\u00f6\\Brenvo.exe";

  EXPECT_EQ(SetAutoStart("1", kTaskName, app_path), outcomes::kSuccess);

  const std::vector<model::Registration> registrations = model::Registrations();
  ASSERT_THAT(registrations, SizeIs(1));
  const model::Registration& registration = registrations[0];
  EXPECT_EQ(registration.path, kWideTaskName);
  EXPECT_EQ(registration.flags, TASK_CREATE_OR_UPDATE);
  EXPECT_EQ(registration.logon_type, TASK_LOGON_SERVICE_ACCOUNT);
  EXPECT_EQ(registration.user_type, VT_EMPTY);
  EXPECT_EQ(registration.password_type, VT_EMPTY);
  EXPECT_EQ(registration.sddl_type, VT_EMPTY);
  EXPECT_EQ(registration.definition, CreatedDefinition(wide_app_path));
  EXPECT_TRUE(IsAutoStartEnabled(kWideTaskName));
}

TEST_F(SetAutoStartTest, EnablingRepairsADisabledTaskThatRunsAnotherProgram) {
  model::StoreTask(kWideTaskName, Disabled(WantedDefinition(kOtherAppPath)));

  EXPECT_EQ(SetAutoStart("1", kTaskName, kAppPath), outcomes::kSuccess);

  EXPECT_THAT(model::Registrations(), SizeIs(1));
  EXPECT_EQ(model::StoredTask(kWideTaskName), WantedDefinition(kWideAppPath));
  EXPECT_TRUE(IsAutoStartEnabled(kWideTaskName));
}

TEST_F(SetAutoStartTest, EnablingAMatchingTaskDoesNotRegisterItAgain) {
  model::StoreTask(kWideTaskName, Disabled(WantedDefinition(kWideAppPath)));

  EXPECT_EQ(SetAutoStart("1", kTaskName, kAppPath), outcomes::kSuccess);

  EXPECT_THAT(model::Registrations(), IsEmpty());
  EXPECT_EQ(model::StoredTask(kWideTaskName), WantedDefinition(kWideAppPath));
}

TEST_F(SetAutoStartTest, DisablingOnlyClearsTheEnabledProperty) {
  const model::DefinitionState stale = WantedDefinition(kOtherAppPath);
  model::StoreTask(kWideTaskName, stale);

  EXPECT_EQ(SetAutoStart("0", kTaskName, kAppPath), outcomes::kSuccess);

  EXPECT_EQ(model::StoredTask(kWideTaskName), Disabled(stale));
  EXPECT_THAT(model::Registrations(), IsEmpty());
  EXPECT_EQ(model::CallCount("IRegisteredTask::get_Definition"), 0);
  EXPECT_FALSE(IsAutoStartEnabled(kWideTaskName));
}

TEST_F(SetAutoStartTest, DisablingAMissingTaskSucceedsAndCreatesNothing) {
  EXPECT_EQ(SetAutoStart("0", kTaskName, kAppPath), outcomes::kSuccess);

  EXPECT_EQ(model::StoredTask(kWideTaskName), std::nullopt);
  EXPECT_EQ(model::CallCount("ITaskService::NewTask"), 0);
}

struct EnableValue {
  const char* label;
  ArgumentValue value;
  bool enables;
};

TEST_F(SetAutoStartTest, OnlyTheTextOneEnables) {
  const EnableValue cases[] = {
      {"text 1", "1", true},
      {"text 0", "0", false},
      {"text true", "true", false},
      {"text 01", "01", false},
      {"text with a space", " 1", false},
      {"empty text", "", false},
      {"boolean true", true, false},
      {"number 1", int32_t{1}, false},
      {"null", flutter::EncodableValue(), false},
  };
  for (const EnableValue& test : cases) {
    SCOPED_TRACE(test.label);
    model::Reset();
    model::StoreTask(kWideTaskName, WantedDefinition(kWideAppPath));

    EXPECT_EQ(SetAutoStart(Arguments({{"enable", test.value},
                                      {"taskName", kTaskName},
                                      {"appPath", kAppPath}})),
              outcomes::kSuccess);

    EXPECT_EQ(IsAutoStartEnabled(kWideTaskName), test.enables);
  }
}

TEST_F(SetAutoStartTest, MissingEnableDisables) {
  model::StoreTask(kWideTaskName, WantedDefinition(kWideAppPath));

  EXPECT_EQ(
      SetAutoStart(Arguments({{"taskName", kTaskName}, {"appPath", kAppPath}})),
      outcomes::kSuccess);

  EXPECT_FALSE(IsAutoStartEnabled(kWideTaskName));
}

TEST_F(SetAutoStartTest, ANameAndAPathAreRequiredBeforeAnythingIsContacted) {
  const std::pair<const char*, flutter::EncodableMap> cases[] = {
      {"no name", Arguments({{"enable", "1"}, {"appPath", kAppPath}})},
      {"empty name",
       Arguments({{"enable", "1"}, {"taskName", ""}, {"appPath", kAppPath}})},
      {"name not a string",
       Arguments(
           {{"enable", "1"}, {"taskName", int32_t{7}}, {"appPath", kAppPath}})},
      {"no path", Arguments({{"enable", "1"}, {"taskName", kTaskName}})},
      {"empty path",
       Arguments({{"enable", "0"}, {"taskName", kTaskName}, {"appPath", ""}})},
      {"nothing", {}},
  };
  for (const auto& [label, arguments] : cases) {
    SCOPED_TRACE(label);
    model::Reset();

    EXPECT_EQ(SetAutoStart(arguments), outcomes::kInvalidArguments);

    EXPECT_THAT(model::Calls(), IsEmpty());
  }
}

TEST_F(SetAutoStartTest, EachServiceStepReportsItsOwnError) {
  const std::pair<const char*, AutoStartOutcome> cases[] = {
      {"TaskService::Create", outcomes::kServiceFailed},
      {"ITaskService::Connect", outcomes::kConnectFailed},
      {"ITaskService::GetFolder", outcomes::kGetFolderFailed},
  };
  for (const auto& [method, outcome] : cases) {
    for (const char* enable : {"1", "0"}) {
      SCOPED_TRACE(std::string(method) + " enable " + enable);
      model::Reset();
      model::InjectFailure({method, REGDB_E_CLASSNOTREG});

      EXPECT_EQ(SetAutoStart(enable, kTaskName, kAppPath), outcome);

      EXPECT_EQ(model::CallCount("ITaskFolder::GetTask"), 0);
    }
  }
}

TEST_F(SetAutoStartTest, AFailedEnabledSwitchIsAnError) {
  for (const bool enable : {true, false}) {
    SCOPED_TRACE(enable ? "enable" : "disable");
    model::Reset();
    model::StoreTask(kWideTaskName, Disabled(WantedDefinition(kOtherAppPath)));
    model::InjectFailure({"IRegisteredTask::put_Enabled", E_ACCESSDENIED});

    EXPECT_EQ(SetAutoStart(enable ? "1" : "0", kTaskName, kAppPath),
              enable ? outcomes::kEnableFailed : outcomes::kDisableFailed);

    // No repair of a task that could not be enabled.
    EXPECT_EQ(model::CallCount("IRegisteredTask::get_Definition"), 0);
  }
}

TEST_F(SetAutoStartTest, AnEnabledTaskIsASuccessEvenWhenItsRepairIsNotWritten) {
  // The answer says what the task does at the next logon: it runs, so the
  // answer is success. The stale definition stays for the next "init".
  for (const VARIANT_BOOL enabled_before : {VARIANT_FALSE, VARIANT_TRUE}) {
    SCOPED_TRACE(enabled_before ? "enabled before" : "disabled before");
    model::Reset();
    model::DefinitionState stale = WantedDefinition(kOtherAppPath);
    stale.settings.enabled = enabled_before;
    model::StoreTask(kWideTaskName, stale);
    model::InjectFailure(
        {"ITaskFolder::RegisterTaskDefinition", E_ACCESSDENIED});

    EXPECT_EQ(SetAutoStart("1", kTaskName, kAppPath), outcomes::kSuccess);

    EXPECT_EQ(model::CallCount("ITaskFolder::RegisterTaskDefinition"), 1);
    stale.settings.enabled = VARIANT_TRUE;
    EXPECT_EQ(model::StoredTask(kWideTaskName), stale);
    EXPECT_TRUE(IsAutoStartEnabled(kWideTaskName));
  }
}

TEST_F(SetAutoStartTest, ARepairThatCannotReadTheTaskStillSucceeds) {
  // The task's own connection and lookup come first; these fail the
  // repair's second ones.
  const model::Failure failures[] = {
      {"TaskService::Create", E_OUTOFMEMORY, 1},
      {"ITaskService::Connect", E_ACCESSDENIED, 1},
      {"ITaskFolder::GetTask", E_ACCESSDENIED, 1},
      {"IRegisteredTask::get_Definition", E_ACCESSDENIED},
  };
  for (const model::Failure& failure : failures) {
    SCOPED_TRACE(failure.method);
    model::Reset();
    model::StoreTask(kWideTaskName, Disabled(WantedDefinition(kOtherAppPath)));
    model::InjectFailure(failure);

    EXPECT_EQ(SetAutoStart("1", kTaskName, kAppPath), outcomes::kSuccess);

    EXPECT_TRUE(IsAutoStartEnabled(kWideTaskName));
    EXPECT_THAT(model::Registrations(), IsEmpty());
  }
}

TEST_F(SetAutoStartTest, EveryStepTheTaskNeedsStopsTheCreation) {
  // The call's own connection comes first; skip 1 fails the creation's.
  const model::Failure failures[] = {
      {"TaskService::Create", E_OUTOFMEMORY, 1},
      {"ITaskService::Connect", E_ACCESSDENIED, 1},
      {"ITaskService::GetFolder", E_ACCESSDENIED, 1},
      {"ITaskService::NewTask", E_OUTOFMEMORY},
      {"ITaskDefinition::get_Principal", E_NOTIMPL},
      {"IPrincipal::put_RunLevel", E_NOTIMPL},
      {"ITaskDefinition::get_Triggers", E_NOTIMPL},
      {"ITriggerCollection::Create", E_NOTIMPL},
      {"ITaskDefinition::get_Actions", E_NOTIMPL},
      {"IActionCollection::Create", E_NOTIMPL},
      {"IExecAction::QueryInterface", E_NOINTERFACE},
      {"IExecAction::put_Path", E_INVALIDARG},
      {"IExecAction::put_Arguments", E_INVALIDARG},
  };
  for (const model::Failure& failure : failures) {
    SCOPED_TRACE(failure.method);
    model::Reset();
    model::InjectFailure(failure);

    EXPECT_EQ(SetAutoStart("1", kTaskName, kAppPath), outcomes::kCreateFailed);

    EXPECT_EQ(model::CallCount("ITaskFolder::RegisterTaskDefinition"), 0);
    EXPECT_EQ(model::StoredTask(kWideTaskName), std::nullopt);
  }
}

struct OptionalCreationStep {
  const char* method;
  std::function<void(model::DefinitionState*)> left_as_default;
};

TEST_F(SetAutoStartTest, StepsThatOnlyRefineTheTaskDoNotStopTheCreation) {
  const model::DefinitionState defaults;
  const OptionalCreationStep steps[] = {
      {"IPrincipal::put_GroupId",
       [](auto* definition) { definition->principal.group_id.clear(); }},
      {"IPrincipal::put_LogonType",
       [&](auto* definition) {
         definition->principal.logon_type = defaults.principal.logon_type;
       }},
      {"ITaskDefinition::get_Settings",
       [&](auto* definition) { definition->settings = defaults.settings; }},
      {"ITaskSettings::put_StartWhenAvailable",
       [&](auto* definition) {
         definition->settings.start_when_available =
             defaults.settings.start_when_available;
       }},
      {"ITaskSettings::put_DisallowStartIfOnBatteries",
       [&](auto* definition) {
         definition->settings.disallow_start_if_on_batteries =
             defaults.settings.disallow_start_if_on_batteries;
       }},
      {"ITaskSettings::put_StopIfGoingOnBatteries",
       [&](auto* definition) {
         definition->settings.stop_if_going_on_batteries =
             defaults.settings.stop_if_going_on_batteries;
       }},
      {"ITaskSettings::put_ExecutionTimeLimit",
       [&](auto* definition) {
         definition->settings.execution_time_limit =
             defaults.settings.execution_time_limit;
       }},
  };
  for (const OptionalCreationStep& step : steps) {
    SCOPED_TRACE(step.method);
    model::Reset();
    model::InjectFailure({step.method, E_NOTIMPL});

    EXPECT_EQ(SetAutoStart("1", kTaskName, kAppPath), outcomes::kSuccess);

    model::DefinitionState expected = CreatedDefinition(kWideAppPath);
    step.left_as_default(&expected);
    EXPECT_EQ(model::StoredTask(kWideTaskName), expected);
  }
}

TEST_F(SetAutoStartTest, AFailedRegistrationOfTheNewTaskIsAnError) {
  model::InjectFailure({"ITaskFolder::RegisterTaskDefinition", E_ACCESSDENIED});

  EXPECT_EQ(SetAutoStart("1", kTaskName, kAppPath), outcomes::kRegisterFailed);

  EXPECT_EQ(model::StoredTask(kWideTaskName), std::nullopt);
}

TEST_F(SetAutoStartTest, AnyFailureToGetTheTaskCountsAsAMissingTask) {
  model::StoreTask(kWideTaskName, WantedDefinition(kOtherAppPath));
  model::InjectFailure({"ITaskFolder::GetTask", E_ACCESSDENIED});

  EXPECT_EQ(SetAutoStart("1", kTaskName, kAppPath), outcomes::kSuccess);

  // Created afresh over the task that was there.
  EXPECT_EQ(model::StoredTask(kWideTaskName), CreatedDefinition(kWideAppPath));
}

// Whether another thread finds AutoStartLock() taken.
bool LockIsTakenElsewhere() {
  return std::async(std::launch::async,
                    [] {
                      std::unique_lock<std::mutex> lock(AutoStartLock(),
                                                        std::try_to_lock);
                      return !lock.owns_lock();
                    })
      .get();
}

TEST_F(SetAutoStartTest,
       AnswersWhileHoldingTheLockOnceTheSchedulerIsContacted) {
  std::vector<bool> held;
  SetAutoStartWork(
      Arguments(
          {{"enable", "1"}, {"taskName", kTaskName}, {"appPath", kAppPath}}),
      [&](const AutoStartOutcome&) { held.push_back(LockIsTakenElsewhere()); });
  SetAutoStartWork(Arguments({{"enable", "1"}}), [&](const AutoStartOutcome&) {
    held.push_back(LockIsTakenElsewhere());
  });

  EXPECT_EQ(held, (std::vector<bool>{true, false}));
  EXPECT_FALSE(LockIsTakenElsewhere());
}

}  // namespace
}  // namespace brenvo
