// Tasks for the platform (main) thread: a message-only window of the thread
// that created the engine runs them from the host's message loop.

#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {
namespace {

constexpr wchar_t kTaskWindowClass[] = L"BRENVO_STANDIN_FLUTTER_TASKS";

LRESULT CALLBACK TaskWindowProc(HWND window, UINT message, WPARAM wparam,
                                LPARAM lparam) {
  if (std::optional<LRESULT> created =
          AdoptOwnerAtCreation(window, message, wparam, lparam)) {
    return *created;
  }
  auto engine = WindowOwner<FlutterDesktopEngineRef>(window);
  if (engine != nullptr && message == kRunTasksMessage) {
    // Held here: a task may shut the engine down.
    std::shared_ptr<Mailbox> tasks = engine->tasks;
    tasks->RunTasks();
    return 0;
  }
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return DefWindowProcW(window, message, wparam, lparam);
}

bool RegisterTaskWindowClass() {
  static const bool registered = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = TaskWindowProc;
    window_class.hInstance = ThisModule();
    window_class.lpszClassName = kTaskWindowClass;
    return RegisterClassW(&window_class) != 0;
  }();
  return registered;
}

}  // namespace

bool OpenTaskWindow(FlutterDesktopEngineRef engine) {
  if (!RegisterTaskWindowClass()) return false;
  engine->task_window =
      CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                      nullptr, ThisModule(), engine);
  if (engine->task_window == nullptr) return false;
  engine->tasks = std::make_shared<Mailbox>(engine->task_window);
  return true;
}

void CloseTaskWindow(FlutterDesktopEngineRef engine) {
  if (engine->task_window != nullptr) DestroyWindow(engine->task_window);
  engine->task_window = nullptr;
}

}  // namespace standin_engine

bool FlutterDesktopEngineIsPlatformThread(FlutterDesktopEngineRef engine) {
  return engine != nullptr && GetCurrentThreadId() == engine->main_thread;
}

void FlutterDesktopEnginePostPlatformThreadTask(FlutterDesktopEngineRef engine,
                                                VoidCallback callback,
                                                VoidCallback on_cancel,
                                                void* user_data) {
  if (engine == nullptr || callback == nullptr) return;
  bool posted =
      engine->tasks->Post([callback, user_data](HWND) { callback(user_data); },
                          [on_cancel, user_data] {
                            if (on_cancel != nullptr) on_cancel(user_data);
                          });
  // Refused once the engine shuts down: the task is dropped as if queued.
  if (!posted && on_cancel != nullptr) on_cancel(user_data);
}
