#ifndef AUTOSTART_TASK_REFRESH_H_
#define AUTOSTART_TASK_REFRESH_H_

#include <string>

namespace brenvo {

enum class RefreshResult {
  // The task could not be reached or read; nothing was looked at.
  kTaskNotRead,
  // The definition already matched; nothing was written back.
  kUnchanged,
  kRewritten,
  kRewriteFailed,
};

// Brings the registered task's definition back in line with the
// start-at-logon task, on a connection of its own, and registers it again
// only when something was rewritten. The property steps are best-effort;
// only the write-back's outcome is reported. The calling thread must have
// entered COM and hold AutoStartLock().
RefreshResult RefreshAutoStartTask(const std::wstring& task_name,
                                   const std::wstring& app_path);

}  // namespace brenvo

#endif  // AUTOSTART_TASK_REFRESH_H_
