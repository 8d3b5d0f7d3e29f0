#include <windows.h>

#include <thread>

#include "bridge/main_thread_queue.h"
#include "testing/main_loop.h"

namespace brenvo_test {

// A message-only window whose procedure runs the queue.
class MainLoop::Window {
 public:
  Window() {
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = &Window::Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);
    handle_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~Window() {
    if (handle_ != nullptr) DestroyWindow(handle_);
    UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND handle() const { return handle_; }

 private:
  static constexpr wchar_t kClassName[] = L"BrenvoTestMainLoop";

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
    if (message == brenvo::kRunPendingTasksMessage) {
      brenvo::MainThreadQueue::RunPending();
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND handle_ = nullptr;
};

MainLoop::MainLoop() : window_(std::make_unique<Window>()) {}

MainLoop::~MainLoop() = default;

platform::WindowHandle MainLoop::window() const { return window_->handle(); }

bool MainLoop::RunUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace brenvo_test
