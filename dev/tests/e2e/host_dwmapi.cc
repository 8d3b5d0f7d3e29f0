// A recording dwmapi.dll for the title-bar theme tests: placed beside
// Brenvo.exe (with WINEDLLOVERRIDES "dwmapi=n"), it takes the place of the
// system library, whose attribute values Wine's trace does not show. Each
// DwmSetWindowAttribute call appends "<attribute> <size> <first 4 bytes as
// an unsigned number>" as one line to the file named by BRENVO_DWM_LOG.

#include <windows.h>

#include <cstdio>
#include <cstring>

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value,
                          DWORD size) {
  (void)window;
  wchar_t path[MAX_PATH] = {};
  if (GetEnvironmentVariableW(L"BRENVO_DWM_LOG", path, MAX_PATH) == 0) {
    return S_OK;
  }
  DWORD first = 0;
  if (value != nullptr && size >= sizeof(first)) {
    std::memcpy(&first, value, sizeof(first));
  }
  char line[64];
  const int length = std::snprintf(line, sizeof(line), "%lu %lu %lu\n",
                                   static_cast<unsigned long>(attribute),
                                   static_cast<unsigned long>(size),
                                   static_cast<unsigned long>(first));
  HANDLE log =
      CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return S_OK;
  DWORD written = 0;
  WriteFile(log, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(log);
  return S_OK;
}
