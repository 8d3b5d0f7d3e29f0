// host-taskbar-created.exe: announces to every top-level window, as
// Explorer does when the taskbar is created again (after it restarts), the
// registered message "TaskbarCreated". Exits 0, or 1 when the message could
// not be registered or posted.

#include <windows.h>

int wmain() {
  const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  if (taskbar_created == 0) return 1;
  return PostMessageW(HWND_BROADCAST, taskbar_created, 0, 0) ? 0 : 1;
}
