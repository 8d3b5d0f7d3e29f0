// The view controller and the view: a child window that shows the last lines
// of the interface driver's transcript, and whose window procedure is where
// the engine's work reaches the main thread.

#include <windows.h>
// After windows.h, which it needs.
#include <objbase.h>

#include <memory>
#include <optional>
#include <string>

#include "standins/common/environment.h"
#include "standins/flutter_sdk/engine/engine_log.h"
#include "standins/flutter_sdk/engine/internal.h"

using standin_engine::Event;
using standin_engine::LogEvent;
using standin_engine::ThisModule;

namespace {

constexpr wchar_t kViewClass[] = L"BRENVO_STANDIN_FLUTTER_VIEW";
// The view's first parent until the host adopts it with SetParent: a child
// window needs one, and a message-only window cannot be a child's parent.
constexpr wchar_t kParkingClass[] = L"BRENVO_STANDIN_FLUTTER_PARKING";

FlutterDesktopViewControllerRef ControllerOf(HWND window) {
  return standin_engine::WindowOwner<FlutterDesktopViewControllerRef>(window);
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam,
                          LPARAM lparam) {
  if (std::optional<LRESULT> created = standin_engine::AdoptOwnerAtCreation(
          window, message, wparam, lparam)) {
    return *created;
  }
  FlutterDesktopViewControllerRef controller = ControllerOf(window);
  if (controller == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the whole view
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT area;
      GetClientRect(window, &area);
      standin_engine::PaintFrame(controller, dc, area);
      EndPaint(window, &paint);
      // A painted view is a presented frame, once the interface draws.
      if (controller->engine->frame_presented &&
          controller->engine->next_frame != nullptr) {
        PostMessageW(window, standin_engine::kFrameDrawnMessage, 0, 0);
      }
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT area;
      GetClientRect(window, &area);
      standin_engine::PaintFrame(controller, reinterpret_cast<HDC>(wparam),
                                 area);
      return 0;
    }
    case standin_engine::kRunTasksMessage: {
      // Held here: a task may shut the engine down.
      std::shared_ptr<standin_engine::Mailbox> mailbox = controller->mailbox;
      if (mailbox) mailbox->RunTasks();
      return 0;
    }
    case standin_engine::kFrameDrawnMessage:
      standin_engine::RunNextFrameCallback(controller->engine);
      return 0;
    case standin_engine::kStartDriverMessage: {
      // The driver presents the interface's first frame; without one, the
      // frame comes at once.
      std::shared_ptr<standin_engine::DriverSession> session =
          controller->session;
      if (session) {
        session->Start();
      } else {
        standin_engine::PresentFrame(controller);
      }
      return 0;
    }
    case standin_engine::kRepaintMessage:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_NCDESTROY:
      if (controller->mailbox) controller->mailbox->Close();
      controller->view.window = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool RegisterClasses() {
  static const bool registered = [] {
    WNDCLASSW view{};
    view.style = CS_HREDRAW | CS_VREDRAW;
    view.lpfnWndProc = ViewProc;
    view.hInstance = ThisModule();
    view.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    view.lpszClassName = kViewClass;
    WNDCLASSW parking{};
    parking.lpfnWndProc = DefWindowProcW;
    parking.hInstance = ThisModule();
    parking.lpszClassName = kParkingClass;
    return RegisterClassW(&view) != 0 && RegisterClassW(&parking) != 0;
  }();
  return registered;
}

// Whether this thread is in a COM apartment; asks without changing it.
bool ComEntered() {
  const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(entered)) CoUninitialize();
  return entered == S_FALSE || entered == RPC_E_CHANGED_MODE;
}

// BRENVO_ENGINE_SHUTDOWN_WAIT=PATH: the engine's shutdown waits until PATH
// exists (at most a minute), so that a test can act while a host tears its
// window down.
void WaitBeforeShutdownIfAsked() {
  std::optional<std::wstring> gate =
      standins::GetEnvironment(L"BRENVO_ENGINE_SHUTDOWN_WAIT");
  if (!gate || gate->empty()) return;
  const std::wstring path = standins::OpenablePath(*gate);
  LogEvent("shutdown_held");
  const ULONGLONG give_up = GetTickCount64() + 60000;
  while (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetTickCount64() < give_up) {
    Sleep(10);
  }
}

FlutterDesktopViewControllerRef Fail(FlutterDesktopEngineRef engine,
                                     const char* reason) {
  nlohmann::ordered_json event = Event("view_create_failed");
  event["reason"] = reason;
  LogEvent(event);
  standin_engine::ShutDownEngine(engine);
  return nullptr;
}

}  // namespace

FlutterDesktopViewControllerRef FlutterDesktopViewControllerCreate(
    int width, int height, FlutterDesktopEngineRef engine) {
  if (engine == nullptr) return nullptr;
  if (standins::EnvironmentEquals(L"BRENVO_ENGINE_FAIL", L"view")) {
    return Fail(engine, "BRENVO_ENGINE_FAIL=view");
  }
  if (!RegisterClasses()) return Fail(engine, "RegisterClassW failed");
  // The controller runs an engine that was not run yet.
  if (!engine->running && !FlutterDesktopEngineRun(engine, nullptr)) {
    return Fail(engine, "the engine does not run");
  }

  auto controller = std::make_unique<FlutterDesktopViewController>();
  controller->engine = engine;
  controller->parking_window =
      CreateWindowExW(0, kParkingClass, L"", WS_POPUP, 0, 0, width, height,
                      nullptr, nullptr, ThisModule(), nullptr);
  if (controller->parking_window == nullptr) {
    return Fail(engine, "no parking window");
  }
  HWND view = CreateWindowExW(0, kViewClass, L"",
                              WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                              width, height, controller->parking_window,
                              nullptr, ThisModule(), controller.get());
  if (view == nullptr) {
    DestroyWindow(controller->parking_window);
    return Fail(engine, "no view window");
  }
  controller->view.window = view;
  controller->mailbox = std::make_shared<standin_engine::Mailbox>(view);
  controller->consume_close =
      standins::EnvironmentEquals(L"BRENVO_ENGINE_CONSUME_CLOSE", L"1");
  engine->main_thread = GetCurrentThreadId();
  engine->controller = controller.get();

  // The driver starts once this message is processed, that is, once the
  // host's message loop runs.
  std::optional<std::wstring> script =
      standins::GetEnvironment(L"BRENVO_INTERFACE_SCRIPT");
  if (script && !script->empty()) {
    controller->session = std::make_shared<standin_engine::DriverSession>(
        engine, controller.get(), controller->mailbox);
  }
  PostMessageW(view, standin_engine::kStartDriverMessage, 0, 0);

  nlohmann::ordered_json event = Event("view_create");
  event["width"] = width;
  event["height"] = height;
  LogEvent(event);
  return controller.release();
}

void FlutterDesktopViewControllerDestroy(
    FlutterDesktopViewControllerRef controller) {
  if (controller == nullptr) return;
  nlohmann::ordered_json event = Event("engine_shutdown");
  // Plugins hold COM objects, which they release as they go here.
  event["com_apartment"] = ComEntered();
  LogEvent(event);
  WaitBeforeShutdownIfAsked();
  // "done" first, listing what is still unanswered; then nothing more
  // reaches the main thread.
  if (controller->session) controller->session->Finish();
  controller->mailbox->Close();
  if (controller->view.window != nullptr) {
    DestroyWindow(controller->view.window);
  }
  DestroyWindow(controller->parking_window);
  FlutterDesktopEngineRef engine = controller->engine;
  engine->controller = nullptr;
  standin_engine::ShutDownEngine(engine);
  delete controller;
}

// The controller's view is the implicit one.
FlutterDesktopViewId FlutterDesktopViewControllerGetViewId(
    FlutterDesktopViewControllerRef view_controller) {
  (void)view_controller;
  return 0;
}

FlutterDesktopEngineRef FlutterDesktopViewControllerGetEngine(
    FlutterDesktopViewControllerRef controller) {
  return controller != nullptr ? controller->engine : nullptr;
}

FlutterDesktopViewRef FlutterDesktopViewControllerGetView(
    FlutterDesktopViewControllerRef controller) {
  return controller != nullptr ? &controller->view : nullptr;
}

void FlutterDesktopViewControllerForceRedraw(
    FlutterDesktopViewControllerRef controller) {
  if (controller == nullptr || controller->view.window == nullptr) return;
  LogEvent("force_redraw");
  // Before the interface has drawn anything there is no frame to present,
  // and so no next-frame callback.
  if (controller->engine->frame_presented) {
    standin_engine::PresentFrame(controller);
  }
}

HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view) {
  return view != nullptr ? view->window : nullptr;
}

IDXGIAdapter* FlutterDesktopViewGetGraphicsAdapter(FlutterDesktopViewRef view) {
  (void)view;  // drawn with GDI: no adapter
  return nullptr;
}
