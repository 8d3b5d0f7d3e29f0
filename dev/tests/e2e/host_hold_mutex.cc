// host-hold-mutex.exe MODE NAME READY RELEASE: creates the named mutex as an
// instance does, then creates the file READY and keeps the mutex until the
// file RELEASE exists (at most 150 s, longer than a start waits). MODE
// "starting" gives up ownership at once, as an instance does before it creates
// its window; "ending" keeps it, as an instance does once its message loop has
// ended. Paths may be absolute Unix paths under Wine. Exits 0, or 1 when the
// mutex existed.

#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  const bool ending = std::wcscmp(argv[1], L"ending") == 0;
  if (!ending && std::wcscmp(argv[1], L"starting") != 0) return 2;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, argv[2]);
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
  if (!ending) ReleaseMutex(mutex);
  FILE* ready = _wfopen(argv[3], L"w");
  if (ready == nullptr) return 2;
  std::fclose(ready);
  for (int waited = 0; waited < 150000; waited += 20) {
    if (GetFileAttributesW(argv[4]) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(20);
  }
  if (ending) ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
