// host-hold-mutex.exe MODE NAME READY RELEASE: holds NAME as no instance
// that has a window does, then creates the file READY and keeps it until
// the file RELEASE exists (at most 150 s, longer than a start waits). MODE
// "owned" creates the mutex and keeps it owned, as an instance does while it
// starts and once it decides to end; "released" gives up ownership at once, so
// that the mutex exists with no owner and no window; "event" holds the name
// with an event, an object of another type. Paths may be absolute Unix paths
// under Wine. Exits 0, or 1 when the name was taken.

#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  const wchar_t* mode = argv[1];
  const bool owned = std::wcscmp(mode, L"owned") == 0;
  const bool event = std::wcscmp(mode, L"event") == 0;
  if (!owned && !event && std::wcscmp(mode, L"released") != 0) return 2;
  HANDLE held = event ? CreateEventW(nullptr, TRUE, FALSE, argv[2])
                      : CreateMutexW(nullptr, TRUE, argv[2]);
  if (held == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
  if (!owned && !event) ReleaseMutex(held);
  FILE* ready = _wfopen(argv[3], L"w");
  if (ready == nullptr) return 2;
  std::fclose(ready);
  for (int waited = 0; waited < 150000; waited += 20) {
    if (GetFileAttributesW(argv[4]) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(20);
  }
  if (owned) ReleaseMutex(held);
  CloseHandle(held);
  return 0;
}
