#ifndef AUTOSTART_AUTO_START_H_
#define AUTOSTART_AUTO_START_H_

#include <flutter/encodable_value.h>

#include <functional>
#include <mutex>
#include <string>

namespace brenvo {

// Serialises every writer of the start-at-logon task.
std::mutex& AutoStartLock();

// (code, message); an empty code is success.
struct AutoStartOutcome {
  std::string code;
  std::string message;
};

// Bodies of the start-at-logon work, each run on its own detached worker
// thread; each enters and leaves its own COM apartment.

// "is_auto_start_enabled": `answer` gets whether the task exists and is
// enabled; every failure reads as false.
void IsAutoStartEnabledWork(const std::wstring& task_name,
                            const std::function<void(bool)>& answer);

// "set_auto_start" with the call's arguments ("enable", "taskName",
// "appPath"). `answer` is called exactly once; once the Task Scheduler has
// been contacted it is called with AutoStartLock() held, so answers leave in
// the order the writes happened.
void SetAutoStartWork(
    const flutter::EncodableMap& arguments,
    const std::function<void(const AutoStartOutcome&)>& answer);

// The refresh every "init" runs with its arguments ("taskName", "appPath"):
// silent in every case.
void InitAutoStartRefreshWork(const flutter::EncodableMap& arguments);

}  // namespace brenvo

#endif  // AUTOSTART_AUTO_START_H_
