// Brenvo.exe: one instance per Windows session, hosting the Flutter
// interface in its top-level window until the window is closed or the
// session ends.

#include <app_links/app_links_plugin_c_api.h>
#include <flutter/dart_project.h>
#include <windows.h>

#include <memory>
#include <optional>

#include "autostart/com_support.h"
#include "bridge/engine_shutdown.h"
#include "platform/platform.h"
#include "runner/console_events.h"
#include "runner/crash_guard.h"
#include "runner/flutter_window.h"
#include "runner/instance_mutex.h"
#include "runner/process_end.h"
#include "runner/utils.h"
#include "runner/way_out.h"

namespace {

// Logical pixels. 719, not 720: a window exactly 720 tall only hides on close.
constexpr brenvo::Point kWindowOrigin{30, 30};
constexpr brenvo::Size kWindowSize{420, 719};

int RestoreCommand(UINT show_state) {
  switch (show_state) {
    case SW_SHOWMINIMIZED:
      return SW_RESTORE;
    case SW_SHOWMAXIMIZED:
      return SW_SHOWMAXIMIZED;
    default:
      return SW_SHOWNORMAL;
  }
}

// Restores a running instance's window (hidden or minimised windows come back
// normal, maximised ones stay maximised) and brings it to the front.
void ActivateExistingWindow(HWND window) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  GetWindowPlacement(window, &placement);
  ShowWindow(window, RestoreCommand(placement.showCmd));
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  SetForegroundWindow(window);
}

// A second start hands its link to the running instance and brings that
// instance's window to the front; true when there was one. Only a window of
// this program counts: another program may use the class name, and the
// link may carry a sign-in code. One on its way out (or still starting) is
// waited for instead (Win32Window::Create): its window is going, and a link
// handed to it would go too.
bool HandOverToRunningInstance() {
  HWND running = brenvo::FindRunningInstanceWindow();
  if (running == nullptr || brenvo::RunningInstanceIsEnding()) return false;
  SendAppLink(running);
  ActivateExistingWindow(running);
  return true;
}

void AttachConsoleForOutput() {
  if (AttachConsole(ATTACH_PARENT_PROCESS) ||
      (IsDebuggerPresent() && brenvo::AttachDebugConsole())) {
    brenvo::TakeConsoleEvents();
  }
}

void RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                      wchar_t* /*command_line*/, int /*show_command*/) {
  // Before the engine or any plugin can crash the process with a mode on.
  brenvo::InstallCrashGuard();
  platform::RestrictLibrarySearch();
  if (HandOverToRunningInstance()) return 0;

  AttachConsoleForOutput();
  // Held in an optional so that COM can be left before the window object
  // goes, as the way out below has it.
  std::optional<brenvo::ComApartment> apartment;
  apartment.emplace();

  flutter::DartProject project(L"data");
  project.set_dart_entrypoint_arguments(brenvo::CommandLineArgumentsUtf8());

  auto window = std::make_unique<brenvo::FlutterWindow>(project);
  if (!window->Create(L"Brenvo", kWindowOrigin, kWindowSize)) {
    // While this start waited, another one may have become the instance:
    // the link goes to it.
    return HandOverToRunningInstance() ? 0 : 1;
  }
  window->SetQuitWhenClosed(true);

  RunMessageLoop();

  // On the way out, unless the console's close took it first and ends the
  // process. A close or the end of the session has torn the window down
  // already; a quit message from the interface or a plugin comes without a
  // close, so from here on a start waits for this instance to go, and the
  // window goes as on a close, while the engine and the plugins still have
  // COM.
  if (!brenvo::ClaimWayOut(brenvo::WayOutBy::kMainThread)) {
    brenvo::AwaitProcessEnd();
  }
  brenvo::MarkInstanceEnding();
  window->EndAfterLoop();
  // Leave no tunnel or proxy behind.
  brenvo::EngineShutdown();
  apartment.reset();
  window.reset();
  // Workers may still be inside the engine, a library in its DllMain:
  // ending here, without the static destructors or any library's detach
  // code, stops them before anything they use is torn down.
  brenvo::EndProcess();
}
