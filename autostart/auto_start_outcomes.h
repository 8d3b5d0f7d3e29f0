#ifndef AUTOSTART_AUTO_START_OUTCOMES_H_
#define AUTOSTART_AUTO_START_OUTCOMES_H_

#include "autostart/auto_start.h"

// The answers of "set_auto_start".
namespace brenvo::auto_start_outcomes {

inline const AutoStartOutcome kSuccess{};
inline const AutoStartOutcome kInvalidArguments{
    "invalid_arguments", "Task name or app path is empty"};
inline const AutoStartOutcome kTaskNameNotInRootFolder{
    "invalid_arguments",
    "Task name must name a task in the root folder: no \\, / or NUL"};
inline const AutoStartOutcome kServiceFailed{
    "com_task_service_failed", "Failed to create task service instance"};
inline const AutoStartOutcome kConnectFailed{
    "com_task_service_connect_failed", "Failed to connect to task service"};
inline const AutoStartOutcome kGetFolderFailed{
    "com_task_service_get_folder_failed", "Failed to get root task folder"};
inline const AutoStartOutcome kEnableFailed{"com_task_enable_failed",
                                            "Failed to enable the task"};
inline const AutoStartOutcome kDisableFailed{"com_task_enable_failed",
                                             "Failed to disable the task"};
// Covers the steps before registration, opening the root folder a second time included.
inline const AutoStartOutcome kCreateFailed{"com_task_create_failed",
                                            "Failed to create the task"};
inline const AutoStartOutcome kRegisterFailed{"com_task_register_failed",
                                              "Failed to register the task"};

}  // namespace brenvo::auto_start_outcomes

#endif  // AUTOSTART_AUTO_START_OUTCOMES_H_
