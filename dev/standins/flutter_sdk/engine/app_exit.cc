// The application's exit as the engine runs it: the interface handles exit
// requests from the start, so the last top-level window's WM_CLOSE is held
// and the interface asked; "exit" posts the same close again and lets it
// pass. The interface answers at once unless the script holds the requests.
// Its own exit ends the message loop with a quit message, with no WM_CLOSE
// before it.

#include <cwchar>
#include <string>
#include <vector>

#include "standins/common/environment.h"
#include "standins/flutter_sdk/engine/engine_log.h"
#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {
namespace {

struct TopLevelWindows {
  DWORD process;
  HWND skipped;
  std::vector<std::string> classes;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<TopLevelWindows*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != found->process || window == found->skipped ||
      GetParent(window) != nullptr) {
    return TRUE;
  }
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  // Windows gives a thread's default IME window an owner (a top-level
  // window of the thread), so it never counts there; Wine leaves it
  // without one.
  if (std::wcscmp(name, L"IME") == 0) return TRUE;
  found->classes.push_back(standins::ToUtf8(name));
  return TRUE;
}

// Windows without a parent (or owner), over all of the process's threads.
// The view's parking window is this stand-in's own and does not count.
// When there is more than the one, the close passes, and the log says why.
bool IsLastTopLevelWindow(FlutterDesktopViewControllerRef controller) {
  TopLevelWindows found{GetCurrentProcessId(), controller->parking_window, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&found));
  if (found.classes.size() <= 1) return true;
  nlohmann::ordered_json event = Event("close_passed");
  event["top_level_windows"] = found.classes;
  LogEvent(event);
  return false;
}

// "exit": the same close comes again, and passes; "cancel": it is dropped.
void AnswerExitRequest(FlutterDesktopViewControllerRef controller, bool exit) {
  if (controller->exit_requests.empty()) return;
  const FlutterDesktopViewController::Close close =
      controller->exit_requests.front();
  controller->exit_requests.pop_front();
  if (!exit) return;
  ++controller->closes_to_pass[close];
  PostMessageW(close.window, WM_CLOSE, close.wparam, close.lparam);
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
  if (!IsLastTopLevelWindow(controller)) return false;
  controller->exit_requests.push_back(close);
  nlohmann::ordered_json event = Event("exit_request");
  event["held"] = controller->exit_requests_held;
  LogEvent(event);
  if (!controller->exit_requests_held) {
    AnswerExitRequest(controller, true);
  } else if (controller->session) {
    controller->session->ReportExitRequest();
  }
  return true;
}

void AppExit(FlutterDesktopViewControllerRef controller,
             const std::string& kind) {
  nlohmann::ordered_json event = Event("app_exit");
  event["kind"] = kind;
  LogEvent(event);
  if (kind == "hold") {
    controller->exit_requests_held = true;
  } else if (kind == "quit") {
    PostQuitMessage(0);
  } else {
    AnswerExitRequest(controller, kind == "exit");
  }
}

}  // namespace standin_engine
