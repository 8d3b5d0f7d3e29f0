// DPI and output streams.

#include <flutter_windows.h>
#include <windows.h>

#include <cstdio>

#include "standins/flutter_sdk/engine/engine_log.h"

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

// user32's GetDpiForWindow (Windows 10 1607 and later), likewise.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

GetDpiForWindowFunction FindGetDpiForWindow() {
  static const GetDpiForWindowFunction function = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return GetDpiForWindowFunction(nullptr);
    return reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
  }();
  return function;
}

}  // namespace

// The window's own DPI where the system tells it, else its monitor's; no
// window: the primary monitor's.
UINT FlutterDesktopGetDpiForHWND(HWND hwnd) {
  if (hwnd == nullptr) {
    return FlutterDesktopGetDpiForMonitor(
        MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  }
  GetDpiForWindowFunction get_dpi = FindGetDpiForWindow();
  UINT dpi = get_dpi != nullptr ? get_dpi(hwnd) : 0;
  if (dpi != 0) return dpi;
  return FlutterDesktopGetDpiForMonitor(
      MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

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
