// "is_auto_start_enabled": true only for an existing task whose enabled
// property is VARIANT_TRUE; every failure reads as false.
#include <optional>
#include <string>

#include "tests/windows/autostart/auto_start_fixture.h"

namespace brenvo {
namespace {

namespace model = task_scheduler_model;

struct EnabledCase {
  const char* label;
  std::optional<VARIANT_BOOL> stored_enabled;  // nothing: no task
  std::wstring asked_name;
  std::optional<model::Failure> failure;
  bool answer;
};

using IsAutoStartEnabledTest = ModelTest;

TEST_F(IsAutoStartEnabledTest, AnswersFromTheTaskAndFalseOnAnyFailure) {
  const EnabledCase cases[] = {
      {"enabled", VARIANT_TRUE, kWideTaskName, std::nullopt, true},
      {"disabled", VARIANT_FALSE, kWideTaskName, std::nullopt, false},
      {"enabled as 1, not VARIANT_TRUE", 1, kWideTaskName, std::nullopt, false},
      {"no such task", std::nullopt, kWideTaskName, std::nullopt, false},
      {"another name", VARIANT_TRUE, L"brenvo start", std::nullopt, false},
      {"empty name", VARIANT_TRUE, L"", std::nullopt, false},
      {"no service", VARIANT_TRUE, kWideTaskName,
       model::Failure{"TaskService::Create", REGDB_E_CLASSNOTREG}, false},
      {"no connection", VARIANT_TRUE, kWideTaskName,
       model::Failure{"ITaskService::Connect", E_ACCESSDENIED}, false},
      {"no root folder", VARIANT_TRUE, kWideTaskName,
       model::Failure{"ITaskService::GetFolder", E_ACCESSDENIED}, false},
      {"task unreadable", VARIANT_TRUE, kWideTaskName,
       model::Failure{"ITaskFolder::GetTask", E_ACCESSDENIED}, false},
      {"enabled unreadable", VARIANT_TRUE, kWideTaskName,
       model::Failure{"IRegisteredTask::get_Enabled", E_FAIL}, false},
  };
  for (const EnabledCase& test : cases) {
    SCOPED_TRACE(test.label);
    model::Reset();
    if (test.stored_enabled) {
      // The program path is not looked at.
      model::DefinitionState definition = WantedDefinition(kOtherAppPath);
      definition.settings.enabled = *test.stored_enabled;
      model::StoreTask(kWideTaskName, definition);
    }
    if (test.failure) model::InjectFailure(*test.failure);

    EXPECT_EQ(IsAutoStartEnabled(test.asked_name), test.answer);

    EXPECT_EQ(model::CallCount("IRegisteredTask::put_Enabled"), 0);
  }
}

}  // namespace
}  // namespace brenvo
