// Monitor DPI and output streams.

#include <windows.h>

#include <cstdio>

#include "flutter/flutter_windows_api.h"
#include "standins/flutter_windows/engine_log.h"

namespace {

// shcore's GetDpiForMonitor (Windows 8.1 and later), looked up at run time
// so that the engine also loads where shcore is missing.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

GetDpiForMonitorFunction FindGetDpiForMonitor() {
  static const GetDpiForMonitorFunction function = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");  // kept loaded
    if (shcore == nullptr) return GetDpiForMonitorFunction(nullptr);
    return reinterpret_cast<GetDpiForMonitorFunction>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  }();
  return function;
}

}  // namespace

UINT FlutterDesktopGetDpiForMonitor(HMONITOR monitor) {
  GetDpiForMonitorFunction get_dpi = FindGetDpiForMonitor();
  UINT x = 0;
  UINT y = 0;
  if (get_dpi != nullptr && monitor != nullptr &&
      SUCCEEDED(get_dpi(monitor, kEffectiveDpi, &x, &y)) && x != 0) {
    return x;
  }
  HDC screen = GetDC(nullptr);
  int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void FlutterDesktopResyncOutputStreams() {
  // This engine shares the C runtime's streams with the host (MinGW links
  // both against msvcrt), so a console the host attached is already in
  // use; what is buffered is written out. The transcript on standard error
  // is written to the current standard error handle line by line.
  std::fflush(stdout);
  std::fflush(stderr);
  standin_engine::LogEvent("resync_output_streams");
}
