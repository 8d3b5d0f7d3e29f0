// The refresh every "init" runs: only for an enabled task, silent in every
// case, serialised with "set_auto_start" by AutoStartLock(), and started by
// every "init" call whatever its answer.
#include <flutter/encodable_value.h>
#include <flutter/method_result.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "bridge/engine_init.h"
#include "bridge/engine_library.h"
#include "bridge/main_thread_queue.h"
#include "bridge/tunnel_state.h"
#include "testing/bridge_state_reset.h"
#include "testing/fake_engine.h"
#include "testing/main_loop.h"
#include "testing/recording_method_result.h"
#include "tests/windows/autostart/auto_start_fixture.h"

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

// What a call was answered, shared with the result so that an answer that
// comes late cannot write into freed memory.
struct InitAnswer {
  std::mutex mutex;
  int count = 0;
  std::string code;  // empty for success
};

std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>> ResultFor(
    std::shared_ptr<InitAnswer> answer) {
  return std::make_unique<brenvo_test::RecordingMethodResult>(
      [answer](const brenvo_test::RecordedAnswer& given) {
        std::lock_guard<std::mutex> lock(answer->mutex);
        ++answer->count;
        // A success has no code.
        answer->code =
            given.kind == brenvo_test::RecordedAnswer::kNotImplemented
                ? "not implemented"
                : given.code;
      });
}

class InitCallTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ResetTunnelStateForTesting();
    ResetEngineLibraryForTesting();
    ASSERT_NE(loop_.window(), nullptr);
    MainThreadQueue::SetTargetWindow(loop_.window());
  }
  void TearDown() override {
    MainThreadQueue::SetTargetWindow(nullptr);
    ResetEngineLibraryForTesting();
    ResetTunnelStateForTesting();
    ModelTest::TearDown();
  }

  // An engine whose loop returns at once; everything else is missing.
  static void LoadFakeEngine() {
    brenvo_test::PublishFakeEngineWithOnly({"op_tunnel_and_proxy_loop"});
  }

  // One "init" carrying `app_path`, with a stale enabled task in the model;
  // returns its answer code once the refresh has brought the task in line
  // with that path (nothing when that never happens).
  std::optional<std::string> InitWithStaleTask(
      const std::string& app_path, const std::wstring& wide_app_path) {
    model::Reset();
    model::StoreTask(kWideTaskName, WantedDefinition(kOtherAppPath));
    auto answer = std::make_shared<InitAnswer>();
    InitMethod(InitArguments(kTaskName, app_path),
               MakeEngineReply(ResultFor(answer)));
    const bool refreshed = loop_.RunUntil([&] {
      std::lock_guard<std::mutex> lock(answer->mutex);
      return answer->count > 0 &&
             model::StoredTask(kWideTaskName) ==
                 WantedDefinition(wide_app_path) &&
             model::LiveObjects().empty();
    });
    if (!refreshed) return std::nullopt;
    std::lock_guard<std::mutex> lock(answer->mutex);
    EXPECT_EQ(answer->count, 1);
    return answer->code;
  }

 private:
  brenvo_test::MainLoop loop_;
};

TEST_F(InitCallTest, EveryInitRefreshesTheTaskWithItsOwnPath) {
  // Without the engine's loop: refused.
  EXPECT_EQ(
      InitWithStaleTask("C:\\First\\Brenvo.exe", L"C:\\First\\Brenvo.exe"),
      "symbol_not_found");

  LoadFakeEngine();
  EXPECT_EQ(
      InitWithStaleTask("C:\\Second\\Brenvo.exe", L"C:\\Second\\Brenvo.exe"),
      "");
  ASSERT_TRUE(EngineInitialised());

  // Once initialised: refused again, and still refreshed.
  EXPECT_EQ(
      InitWithStaleTask("C:\\Third\\Brenvo.exe", L"C:\\Third\\Brenvo.exe"),
      "already_init");
}

}  // namespace
}  // namespace brenvo
