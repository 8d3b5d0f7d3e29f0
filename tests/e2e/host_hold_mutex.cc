// host-hold-mutex.exe NAME READY RELEASE: creates the named mutex, owned,
// as another instance does while it starts; then creates the file READY and
// holds the mutex until the file RELEASE exists (at most 60 s). Paths may be
// absolute Unix paths under Wine. Exits 0, or 1 when the mutex existed.

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, argv[1]);
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) return 1;
  FILE* ready = _wfopen(argv[2], L"w");
  if (ready == nullptr) return 2;
  std::fclose(ready);
  for (int waited = 0; waited < 60000; waited += 20) {
    if (GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES) break;
    Sleep(20);
  }
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  return 0;
}
