#ifndef AUTOSTART_AUTO_START_REQUEST_H_
#define AUTOSTART_AUTO_START_REQUEST_H_

#include <flutter/encodable_value.h>

#include <optional>
#include <string>

#include "autostart/auto_start.h"

namespace brenvo {

// What a "set_auto_start" call asks for.
struct AutoStartRequest {
  bool enable = false;
  std::wstring task_name;
  std::wstring app_path;
};

// Reads "enable" (on only for exactly the text "1"; any other text, a
// boolean or a number means off), "taskName" and "appPath".
AutoStartRequest ReadAutoStartRequest(const flutter::EncodableMap& arguments);

// A name of a task in the root task folder. The Task Scheduler takes a name
// with "\\" or "/" as a path into another folder (or out of the task
// folder), and a NUL cuts it short; such a name is never passed on.
bool IsRootFolderTaskName(const std::wstring& task_name);

// The answer a request gets before the Task Scheduler is contacted: none for
// a request that names a program and a task of the root folder.
std::optional<AutoStartOutcome> RefusedRequest(const AutoStartRequest& request);

}  // namespace brenvo

#endif  // AUTOSTART_AUTO_START_REQUEST_H_
