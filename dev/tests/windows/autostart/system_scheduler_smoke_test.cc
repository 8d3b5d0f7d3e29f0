// One pass through the system's own Task Scheduler (the default task
// service). Under Wine the scheduler lacks the principal and logon triggers,
// so creating the task must fail; what matters everywhere is that no answer
// claims a success that did not happen.
#include <windows.h>

#include <iostream>
#include <string>

#include "autostart/auto_start_outcomes.h"
#include "autostart/com_support.h"
#include "autostart/task_service.h"
#include "tests/windows/autostart/auto_start_fixture.h"

namespace brenvo {
namespace {

namespace outcomes = auto_start_outcomes;
using ::testing::AnyOf;
using ::testing::Eq;

void DeleteTaskIfPresent(const std::wstring& task_name) {
  const ComApartment apartment;
  const RootTaskFolder root = OpenRootTaskFolder();
  if (root.failed_step) return;
  CallWithText(root.folder.Get(), &ITaskFolder::DeleteTask, task_name, 0);
}

TEST(SystemSchedulerSmokeTest, AnswersWithoutAFalseSuccess) {
  SetTaskServiceFactory(nullptr);
  const std::string task_name = "Brenvo smoke " +
                                std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(GetTickCount64());
  const std::wstring wide_task_name(task_name.begin(), task_name.end());

  const AutoStartOutcome enabled = SetAutoStart("1", task_name, kAppPath);
  const bool enabled_after = IsAutoStartEnabled(wide_task_name);
  const AutoStartOutcome disabled = SetAutoStart("0", task_name, kAppPath);
  const bool enabled_at_end = IsAutoStartEnabled(wide_task_name);
  DeleteTaskIfPresent(wide_task_name);

  std::cout << "system scheduler: enable -> "
            << ::testing::PrintToString(enabled) << ", then enabled "
            << enabled_after << "; disable -> "
            << ::testing::PrintToString(disabled) << ", then enabled "
            << enabled_at_end << "\n";
  if (enabled.code.empty()) {
    EXPECT_TRUE(enabled_after) << "success must leave an enabled task";
  } else {
    EXPECT_THAT(
        enabled,
        AnyOf(Eq(outcomes::kServiceFailed), Eq(outcomes::kConnectFailed),
              Eq(outcomes::kGetFolderFailed), Eq(outcomes::kCreateFailed),
              Eq(outcomes::kRegisterFailed)));
  }
  EXPECT_THAT(
      disabled,
      AnyOf(Eq(outcomes::kSuccess), Eq(outcomes::kServiceFailed),
            Eq(outcomes::kConnectFailed), Eq(outcomes::kGetFolderFailed),
            Eq(outcomes::kDisableFailed)));
}

}  // namespace
}  // namespace brenvo
