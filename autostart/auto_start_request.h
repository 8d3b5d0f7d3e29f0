#ifndef AUTOSTART_AUTO_START_REQUEST_H_
#define AUTOSTART_AUTO_START_REQUEST_H_

#include <flutter/encodable_value.h>

#include <string>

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

// A request names both a task and a program.
bool IsComplete(const AutoStartRequest& request);

}  // namespace brenvo

#endif  // AUTOSTART_AUTO_START_REQUEST_H_
