#include "runner/flutter_window.h"

#include <flutter/encodable_value.h>
#include <flutter/flutter_engine.h>
#include <flutter/method_channel.h>
#include <flutter/standard_method_codec.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "bridge/main_thread_queue.h"
#include "bridge/vpn_channel.h"
#include "diagnostics/debug_channel.h"
#include "runner/plugin_registration.h"
#include "runner/utils.h"

namespace brenvo {
namespace {

// Exactly this argument keeps the window hidden at start (start at logon).
constexpr char kTraySwitch[] = "--tray";

bool StartedInTray() {
  const std::vector<std::string> arguments = CommandLineArgumentsUtf8();
  return std::find(arguments.begin(), arguments.end(), kTraySwitch) !=
         arguments.end();
}

// The handler stays registered on the messenger after the channel object is
// gone.
void InstallChannel(
    flutter::FlutterEngine* engine, const char* name,
    const flutter::MethodCallHandler<flutter::EncodableValue>& handler) {
  flutter::MethodChannel<flutter::EncodableValue>(
      engine->messenger(), name, &flutter::StandardMethodCodec::GetInstance())
      .SetMethodCallHandler(handler);
}

}  // namespace

FlutterWindow::FlutterWindow(const flutter::DartProject& project)
    : project_(project) {}

FlutterWindow::~FlutterWindow() { view_controller_.reset(); }

bool FlutterWindow::OnWindowCreated() {
  if (!Win32Window::OnWindowCreated()) return false;

  const RECT area = ClientArea();
  view_controller_ = std::make_unique<flutter::FlutterViewController>(
      area.right - area.left, area.bottom - area.top, project_);
  flutter::FlutterEngine* engine = view_controller_->engine();
  if (engine == nullptr || view_controller_->view() == nullptr) return false;

  RegisterAllPlugins(engine);
  // Published before the channels exist, so that no answer finds no window.
  MainThreadQueue::SetTargetWindow(WindowHandle());
  InstallChannel(engine, kVpnChannelName, VpnChannel);
  InstallChannel(engine, kDebugChannelName, DebugChannelHandler);
  AttachContent(view_controller_->view()->GetNativeWindow());

  if (!StartedInTray()) {
    // Shown once there is something to show; the redraw makes that frame.
    engine->SetNextFrameCallback([this] { Show(); });
    view_controller_->ForceRedraw();
  }
  return true;
}

void FlutterWindow::OnWindowDestroying() {
  // Answers posted from here on are dropped; those already queued are
  // delivered while the engine still runs.
  MainThreadQueue::SetTargetWindow(nullptr);
  MainThreadQueue::RunPending();
  view_controller_.reset();
  Win32Window::OnWindowDestroying();
}

LRESULT FlutterWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  // The view and its plugins see every message first; what they consume
  // goes no further.
  if (view_controller_) {
    std::optional<LRESULT> result = view_controller_->HandleTopLevelWindowProc(
        window, message, wparam, lparam);
    if (result) return *result;
  }
  switch (message) {
    case WM_FONTCHANGE:
      if (view_controller_ && view_controller_->engine()) {
        view_controller_->engine()->ReloadSystemFonts();
      }
      break;
    case kRunPendingTasksMessage:
      MainThreadQueue::RunPending();
      return 0;
    default:
      break;
  }
  return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace brenvo
