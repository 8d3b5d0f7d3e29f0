#ifndef AUTOSTART_AUTO_START_TASK_H_
#define AUTOSTART_AUTO_START_TASK_H_

#include <taskschd.h>

#include <string>

namespace brenvo {

// The start-at-logon task as the host creates it and as the refresh keeps
// it: in the root folder, for the built-in Users group at the highest run
// level, started at logon, running the program hidden.
inline constexpr wchar_t kUsersGroupSid[] = L"S-1-5-32-545";
inline constexpr wchar_t kTrayArgument[] = L"--tray";
inline constexpr wchar_t kNoExecutionTimeLimit[] = L"PT0S";

// Whether the task exists in the root folder and its enabled property is
// VARIANT_TRUE; every failure reads as false, and a name that is not one of
// the root folder (IsRootFolderTaskName) reads as false at once. The program
// it runs is not looked at. The calling thread must have entered COM.
bool IsAutoStartTaskEnabled(const std::wstring& task_name);

// Registers `definition` under `task_name` in `folder`, creating or
// replacing the task, with no credentials and the service-account logon
// type. Returns the registration's HRESULT.
HRESULT RegisterAutoStartTask(ITaskFolder* folder,
                              const std::wstring& task_name,
                              ITaskDefinition* definition);

enum class CreateTaskResult {
  kRegistered,
  // A step the task cannot do without failed; nothing was registered.
  kStepFailed,
  kRegistrationFailed,
};

// Builds the task from nothing on a connection of its own and registers it.
// Steps that only refine the task (the principal's group and logon type,
// the settings) are best-effort. The calling thread must have entered COM.
CreateTaskResult CreateAutoStartTask(const std::wstring& task_name,
                                     const std::wstring& app_path);

}  // namespace brenvo

#endif  // AUTOSTART_AUTO_START_TASK_H_
