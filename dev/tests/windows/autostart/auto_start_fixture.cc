#include "tests/windows/autostart/auto_start_fixture.h"

#include <tuple>

#include "autostart/task_service.h"
#include "testing/task_memory_tracker.h"

namespace brenvo {

namespace model = task_scheduler_model;

bool operator==(const AutoStartOutcome& a, const AutoStartOutcome& b) {
  return std::tie(a.code, a.message) == std::tie(b.code, b.message);
}

void PrintTo(const AutoStartOutcome& outcome, std::ostream* out) {
  if (outcome.code.empty()) {
    *out << "success";
    return;
  }
  *out << outcome.code << " / \"" << outcome.message << "\"";
}

void ModelTest::SetUp() {
  ASSERT_TRUE(task_memory_tracker::Start());
  model::Reset();
  SetTaskServiceFactory([](Microsoft::WRL::ComPtr<ITaskService>* service) {
    return model::CreateTaskService(service->ReleaseAndGetAddressOf());
  });
}

void ModelTest::TearDown() {
  SetTaskServiceFactory(nullptr);
  EXPECT_THAT(model::LiveObjects(), ::testing::IsEmpty())
      << "every object obtained must be released";
  EXPECT_EQ(task_memory_tracker::Outstanding(), 0u)
      << "every string handed out must be freed";
  task_memory_tracker::Stop();
}

flutter::EncodableMap Arguments(
    std::initializer_list<std::pair<const char*, ArgumentValue>> pairs) {
  flutter::EncodableMap map;
  for (const auto& [key, value] : pairs) {
    map[flutter::EncodableValue(key)] = value.value;
  }
  return map;
}

AutoStartOutcome SetAutoStart(const flutter::EncodableMap& arguments) {
  int answers = 0;
  AutoStartOutcome answer;
  SetAutoStartWork(arguments, [&](const AutoStartOutcome& outcome) {
    ++answers;
    answer = outcome;
  });
  EXPECT_EQ(answers, 1);
  return answer;
}

AutoStartOutcome SetAutoStart(const std::string& enable,
                              const std::string& task_name,
                              const std::string& app_path) {
  return SetAutoStart(Arguments(
      {{"enable", enable}, {"taskName", task_name}, {"appPath", app_path}}));
}

bool IsAutoStartEnabled(const std::wstring& task_name) {
  int answers = 0;
  bool answer = false;
  IsAutoStartEnabledWork(task_name, [&](bool enabled) {
    ++answers;
    answer = enabled;
  });
  EXPECT_EQ(answers, 1);
  return answer;
}

flutter::EncodableMap InitArguments(const std::string& task_name,
                                    const std::string& app_path) {
  return Arguments(
      {{"app", "brenvo"}, {"taskName", task_name}, {"appPath", app_path}});
}

model::DefinitionState CreatedDefinition(const std::wstring& app_path) {
  model::DefinitionState definition;
  definition.principal.group_id = L"S-1-5-32-545";
  definition.principal.logon_type = TASK_LOGON_GROUP;
  definition.principal.run_level = TASK_RUNLEVEL_HIGHEST;
  definition.triggers = {model::TriggerState{}};
  definition.actions = {{TASK_ACTION_EXEC, app_path, L"--tray", L""}};
  definition.settings.start_when_available = VARIANT_TRUE;
  definition.settings.disallow_start_if_on_batteries = VARIANT_FALSE;
  definition.settings.stop_if_going_on_batteries = VARIANT_FALSE;
  definition.settings.execution_time_limit = L"PT0S";
  return definition;
}

model::DefinitionState WantedDefinition(const std::wstring& app_path) {
  model::DefinitionState definition = CreatedDefinition(app_path);
  definition.principal.group_id = kUsersGroupName;
  return definition;
}

}  // namespace brenvo
