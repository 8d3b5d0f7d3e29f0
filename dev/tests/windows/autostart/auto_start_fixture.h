#ifndef TESTS_WINDOWS_AUTOSTART_AUTO_START_FIXTURE_H_
#define TESTS_WINDOWS_AUTOSTART_AUTO_START_FIXTURE_H_

#include <flutter/encodable_value.h>

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

#include "autostart/auto_start.h"
#include "autostart/com_support.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "testing/task_scheduler/task_scheduler_model.h"

namespace brenvo {

bool operator==(const AutoStartOutcome& a, const AutoStartOutcome& b);
void PrintTo(const AutoStartOutcome& outcome, std::ostream* out);

// Every test starts with an empty Task Scheduler model in place of the
// system's and ends by checking that every model object was released and
// every string freed.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  // For tests that call the task functions directly.
  ComApartment apartment_;
};

// One value of Arguments: anything an EncodableValue is made from, so that
// tables of arguments can say "1" or int32_t{7}.
struct ArgumentValue {
  template <typename T, typename = std::enable_if_t<
                            !std::is_same_v<std::decay_t<T>, ArgumentValue>>>
  ArgumentValue(T&& value) : value(std::forward<T>(value)) {}
  flutter::EncodableValue value;
};

// A call's arguments: a map with these string keys.
flutter::EncodableMap Arguments(
    std::initializer_list<std::pair<const char*, ArgumentValue>> pairs);

// "set_auto_start" with these arguments; its one answer.
AutoStartOutcome SetAutoStart(const flutter::EncodableMap& arguments);
AutoStartOutcome SetAutoStart(const std::string& enable,
                              const std::string& task_name,
                              const std::string& app_path);

// "is_auto_start_enabled" for this name; its one answer.
bool IsAutoStartEnabled(const std::wstring& task_name);

flutter::EncodableMap InitArguments(const std::string& task_name,
                                    const std::string& app_path);

// The task as the host creates it from nothing: every setting it does not
// set keeps the Task Scheduler's default (the priority, for one, stays 7).
task_scheduler_model::DefinitionState CreatedDefinition(
    const std::wstring& app_path);

// The account name of the built-in Users group (S-1-5-32-545) as Wine
// reports it; pinned here so that no test takes its expectation from the
// lookup it checks. A localised Windows names the group otherwise.
inline constexpr wchar_t kUsersGroupName[] = L"Users";

// A task the refresh finds in order: the group as its account name.
task_scheduler_model::DefinitionState WantedDefinition(
    const std::wstring& app_path);

inline constexpr char kTaskName[] = "Brenvo Start";
inline constexpr wchar_t kWideTaskName[] = L"Brenvo Start";
inline constexpr char kAppPath[] = "C:\\Program Files\\Brenvo\\Brenvo.exe";
inline constexpr wchar_t kWideAppPath[] =
    L"C:\\Program Files\\Brenvo\\Brenvo.exe";
inline constexpr wchar_t kOtherAppPath[] = L"D:\\Old\\Brenvo.exe";

}  // namespace brenvo

#endif  // TESTS_WINDOWS_AUTOSTART_AUTO_START_FIXTURE_H_
