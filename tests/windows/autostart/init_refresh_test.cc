// The refresh every "init" runs: only for an enabled task, silent in every
// case, and serialised with "set_auto_start" by AutoStartLock().
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tests/windows/autostart/test_support.h"

namespace brenvo {
namespace {

namespace model = task_scheduler_model;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using InitRefreshTest = ModelTest;

TEST_F(InitRefreshTest, AnEnabledTaskIsBroughtInLineWithTheGivenPath) {
  model::StoreTask(kWideTaskName, WantedDefinition(kOtherAppPath));

  InitAutoStartRefreshWork(InitArguments(kTaskName, kAppPath));

  EXPECT_THAT(model::Registrations(), SizeIs(1));
  EXPECT_EQ(model::StoredTask(kWideTaskName), WantedDefinition(kWideAppPath));
}

TEST_F(InitRefreshTest, NothingIsWrittenUnlessAnEnabledTaskNeedsIt) {
  model::DefinitionState disabled = WantedDefinition(kOtherAppPath);
  disabled.settings.enabled = VARIANT_FALSE;
  const struct {
    const char* label;
    std::optional<model::DefinitionState> stored;
    flutter::EncodableMap arguments;
  } cases[] = {
      {"disabled task", disabled, InitArguments(kTaskName, kAppPath)},
      {"no task", std::nullopt, InitArguments(kTaskName, kAppPath)},
      {"task in line", WantedDefinition(kWideAppPath),
       InitArguments(kTaskName, kAppPath)},
      // An empty program path would only break the task.
      {"no program path", WantedDefinition(kOtherAppPath),
       Arguments({{"taskName", kTaskName}})},
      {"no arguments", WantedDefinition(kOtherAppPath), {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    model::Reset();
    if (test.stored) model::StoreTask(kWideTaskName, *test.stored);

    InitAutoStartRefreshWork(test.arguments);

    EXPECT_THAT(model::Registrations(), IsEmpty());
    EXPECT_EQ(model::StoredTask(kWideTaskName), test.stored);
  }
}

TEST_F(InitRefreshTest, FailuresAreSilent) {
  const model::Failure failures[] = {
      {"TaskService::Create", REGDB_E_CLASSNOTREG},
      {"ITaskService::Connect", E_ACCESSDENIED, 1},
      {"IRegisteredTask::get_Definition", E_ACCESSDENIED},
      {"ITaskFolder::RegisterTaskDefinition", E_ACCESSDENIED},
  };
  for (const model::Failure& failure : failures) {
    SCOPED_TRACE(failure.method);
    model::Reset();
    model::StoreTask(kWideTaskName, WantedDefinition(kOtherAppPath));
    model::InjectFailure(failure);

    InitAutoStartRefreshWork(InitArguments(kTaskName, kAppPath));

    EXPECT_EQ(model::StoredTask(kWideTaskName),
              WantedDefinition(kOtherAppPath));
  }
}

// Waits until `method` has been called `count` times; false after a bound
// that only a hang reaches.
bool AwaitCalls(const std::string& method, int count) {
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (model::CallCount(method) < count) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(InitRefreshTest, TestsWithoutTheLockAndRefreshesUnderIt) {
  model::StoreTask(kWideTaskName, WantedDefinition(kOtherAppPath));
  std::unique_lock<std::mutex> writer(AutoStartLock());

  std::thread refresh(
      [] { InitAutoStartRefreshWork(InitArguments(kTaskName, kAppPath)); });
  // The enabled test runs while a writer holds the lock ...
  const bool tested = AwaitCalls("IRegisteredTask::get_Enabled", 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // ... but the refresh waits for it: no second connection yet.
  const int connections_while_locked =
      model::CallCount("ITaskService::Connect");
  const size_t registrations_while_locked = model::Registrations().size();
  writer.unlock();
  refresh.join();

  EXPECT_TRUE(tested);
  EXPECT_EQ(connections_while_locked, 1);
  EXPECT_EQ(registrations_while_locked, 0u);
  EXPECT_EQ(model::StoredTask(kWideTaskName), WantedDefinition(kWideAppPath));
}

}  // namespace
}  // namespace brenvo
