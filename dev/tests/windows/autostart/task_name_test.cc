// Task names are names in the root folder: a name the Task Scheduler would
// take as a path (into a subfolder, out of the task folder) or cut short at
// a NUL is refused by every operation before the Task Scheduler is
// contacted.
#include <string>
#include <vector>

#include "autostart/auto_start_outcomes.h"
#include "bridge/arguments.h"
#include "tests/windows/autostart/auto_start_fixture.h"

namespace brenvo {
namespace {

namespace model = task_scheduler_model;
using ::testing::IsEmpty;

struct PathLikeName {
  const char* label;
  std::string utf8;
  // The tasks such a name would reach if it were passed on.
  std::vector<std::wstring> reached;
};

const PathLikeName kPathLikeNames[] = {
    {"a subfolder's task", "sub\\Task", {L"sub\\Task"}},
    {"out of the task folder", "..\\..\\Out", {L"..\\..\\Out"}},
    {"a rooted path", "\\Brenvo Start", {L"\\Brenvo Start", kWideTaskName}},
    {"a forward slash", "sub/Task", {L"sub/Task"}},
    {"a NUL inside",
     std::string("Brenvo Start\0x", 14),
     {kWideTaskName, std::wstring(L"Brenvo Start\0x", 14)}},
    {"a NUL at the end",
     std::string("Brenvo Start\0", 13),
     {kWideTaskName, std::wstring(L"Brenvo Start\0", 13)}},
};

// Every task the name would reach: enabled, and in need of a repair.
void StoreReachedTasks(const PathLikeName& name) {
  for (const std::wstring& task : name.reached) {
    model::StoreTask(task, WantedDefinition(kOtherAppPath));
  }
}

using TaskNameTest = ModelTest;

TEST_F(TaskNameTest, SetAutoStartRefusesAPathWithoutContactingAnything) {
  for (const PathLikeName& name : kPathLikeNames) {
    for (const char* enable : {"1", "0"}) {
      SCOPED_TRACE(std::string(name.label) + ", enable " + enable);
      model::Reset();
      StoreReachedTasks(name);

      EXPECT_EQ(SetAutoStart(enable, name.utf8, kAppPath),
                auto_start_outcomes::kTaskNameNotInRootFolder);

      EXPECT_THAT(model::Calls(), IsEmpty());
    }
  }
}

TEST_F(TaskNameTest, IsAutoStartEnabledAnswersFalseForAPath) {
  for (const PathLikeName& name : kPathLikeNames) {
    SCOPED_TRACE(name.label);
    model::Reset();
    StoreReachedTasks(name);

    EXPECT_FALSE(IsAutoStartEnabled(Utf8ToUtf16(name.utf8)));

    EXPECT_THAT(model::Calls(), IsEmpty());
  }
}

TEST_F(TaskNameTest, TheInitRefreshLeavesWhatAPathPointsAt) {
  for (const PathLikeName& name : kPathLikeNames) {
    SCOPED_TRACE(name.label);
    model::Reset();
    StoreReachedTasks(name);

    InitAutoStartRefreshWork(InitArguments(name.utf8, kAppPath));

    EXPECT_THAT(model::Calls(), IsEmpty());
  }
}

}  // namespace
}  // namespace brenvo
