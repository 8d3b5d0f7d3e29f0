// The engine's first look at every message of the host's top-level window.

#include <optional>
#include <string>
#include <vector>

#include "standins/flutter_sdk/engine/engine_log.h"
#include "standins/flutter_sdk/engine/internal.h"

using standin_engine::Event;
using standin_engine::LogEvent;

namespace {

// Reported only on a change; the host's window starts hidden.
void NoteVisibility(FlutterDesktopViewControllerRef controller, bool visible) {
  if (controller->top_level_visible == visible) return;
  controller->top_level_visible = visible;
  nlohmann::ordered_json event = Event("window");
  event["visible"] = visible;
  LogEvent(event);
  if (controller->session) controller->session->ReportWindowVisible(visible);
}

// The engine's own part: it watches the window's visibility, holds WM_CLOSE
// for an exit request once the interface listens for them, and under
// BRENVO_ENGINE_CONSUME_CLOSE=1 claims WM_CLOSE as a plugin could.
bool HandleInEngine(FlutterDesktopViewControllerRef controller, HWND window,
                    UINT message, WPARAM wparam, LPARAM lparam,
                    LRESULT* result) {
  switch (message) {
    case WM_SHOWWINDOW:
      // A non-zero lparam is about the owner or parent, not a ShowWindow.
      if (lparam == 0) NoteVisibility(controller, wparam != 0);
      return false;
    case WM_WINDOWPOSCHANGED: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lparam);
      if (position != nullptr && (position->flags & SWP_SHOWWINDOW) != 0) {
        NoteVisibility(controller, true);
      }
      if (position != nullptr && (position->flags & SWP_HIDEWINDOW) != 0) {
        NoteVisibility(controller, false);
      }
      return false;
    }
    case WM_CLOSE:
      if (standin_engine::TakeCloseForExitRequest(controller, window, wparam,
                                                  lparam)) {
        *result = 0;
        return true;
      }
      if (!controller->consume_close) return false;
      LogEvent("close_consumed");
      *result = 0;
      return true;
    default:
      return false;
  }
}

// The plugins' hooks, in the order added; the first that handles the
// message wins.
bool HandleInPlugins(FlutterDesktopEngineRef engine, HWND window, UINT message,
                     WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // Copied: a hook may add or remove hooks.
  const std::vector<FlutterDesktopEngine::WindowProcDelegate> delegates =
      engine->window_proc_delegates;
  for (const auto& delegate : delegates) {
    LRESULT handled = 0;
    if (delegate.callback(window, message, wparam, lparam, delegate.user_data,
                          &handled)) {
      *result = handled;
      return true;
    }
  }
  return false;
}

}  // namespace

bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef controller, HWND hwnd, UINT message,
    WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (controller == nullptr || result == nullptr) return false;
  return HandleInEngine(controller, hwnd, message, wparam, lparam, result) ||
         HandleInPlugins(controller->engine, hwnd, message, wparam, lparam,
                         result);
}
