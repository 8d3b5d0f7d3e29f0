// The application's exit as the engine runs it: once the interface listens
// for exit requests, the last top-level window's WM_CLOSE is held and the
// interface asked; "exit" posts the same close again and lets it pass. The
// interface's own exit ends the message loop with a quit message, with no
// WM_CLOSE before it.

#include "standins/flutter_sdk/engine/engine_log.h"
#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {
namespace {

struct WindowCount {
  DWORD process;
  HWND skipped;
  int windows;
};

BOOL CALLBACK CountTopLevel(HWND window, LPARAM data) {
  auto* count = reinterpret_cast<WindowCount*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == count->process && window != count->skipped &&
      GetParent(window) == nullptr) {
    ++count->windows;
  }
  return count->windows <= 1 ? TRUE : FALSE;
}

// Windows without a parent (or owner), over all of the process's threads.
// The view's parking window is this stand-in's own and does not count.
bool IsLastTopLevelWindow(FlutterDesktopViewControllerRef controller) {
  WindowCount count{GetCurrentProcessId(), controller->parking_window, 0};
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
  return count.windows <= 1;
}

}  // namespace

bool TakeCloseForExitRequest(FlutterDesktopViewControllerRef controller,
                             HWND window, WPARAM wparam, LPARAM lparam) {
  const FlutterDesktopViewController::Close close{window, wparam, lparam};
  auto passing = controller->closes_to_pass.find(close);
  if (passing != controller->closes_to_pass.end()) {
    if (--passing->second == 0) controller->closes_to_pass.erase(passing);
    return false;
  }
  if (!controller->exit_listening || !IsLastTopLevelWindow(controller)) {
    return false;
  }
  controller->exit_requests.push_back(close);
  LogEvent("exit_request");
  if (controller->session) controller->session->ReportExitRequest();
  return true;
}

void AppExit(FlutterDesktopViewControllerRef controller,
             const std::string& kind) {
  nlohmann::ordered_json event = Event("app_exit");
  event["kind"] = kind;
  LogEvent(event);
  if (kind == "listen") {
    controller->exit_listening = true;
  } else if (kind == "quit") {
    PostQuitMessage(0);
  } else if (!controller->exit_requests.empty()) {
    const FlutterDesktopViewController::Close close =
        controller->exit_requests.front();
    controller->exit_requests.pop_front();
    if (kind == "exit") {
      ++controller->closes_to_pass[close];
      PostMessageW(close.window, WM_CLOSE, close.wparam, close.lparam);
    }
  }
}

}  // namespace standin_engine
