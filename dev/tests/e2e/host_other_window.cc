// host-other-window.exe CLASS LOG READY RELEASE: another program's window
// under the host's class name. Registers CLASS, creates a hidden top-level
// window of it, placed above every other (so that a search by class name
// finds it first), and appends to the file LOG one line per WM_COPYDATA it
// receives ("copydata <size>") and one when it is shown ("shown"). Creates
// the file READY once the window exists and runs until the file RELEASE
// exists (at most 60 s). Paths may be absolute Unix paths under Wine.
// Exits 0, or 1 when the window cannot be made.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const wchar_t* log_path = nullptr;

void Record(const std::string& line) {
  FILE* log = _wfopen(log_path, L"a");
  if (log == nullptr) return;
  std::fprintf(log, "%s\n", line.c_str());
  std::fclose(log);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    Record("copydata " + std::to_string(data != nullptr ? data->cbData : 0));
    return TRUE;
  }
  if (message == WM_SHOWWINDOW && wparam) Record("shown");
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  log_path = argv[2];
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = argv[1];
  if (RegisterClassW(&window_class) == 0) return 1;
  HWND window = CreateWindowExW(WS_EX_TOPMOST, argv[1], L"Another program",
                                WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                                nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) return 1;
  FILE* ready = _wfopen(argv[3], L"w");
  if (ready == nullptr) return 2;
  std::fclose(ready);
  for (int waited = 0; waited < 60000; waited += 20) {
    if (GetFileAttributesW(argv[4]) != INVALID_FILE_ATTRIBUTES) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  DestroyWindow(window);
  return 0;
}
