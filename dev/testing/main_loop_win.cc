#include <windows.h>

#include <deque>
#include <mutex>
#include <thread>

#include "bridge/main_thread_queue.h"
#include "testing/main_loop.h"

namespace brenvo_test {
namespace {

// Wakes the loop for the tasks handed to it.
constexpr UINT kRunLoopTasksMessage = WM_APP + 2;
const wchar_t kClassName[] = L"BRENVO_MAIN_LOOP_MESSAGES";

}  // namespace

// A message-only window: it receives posted messages and is never shown.
class MainLoop::Window {
 public:
  Window() : thread_id_(GetCurrentThreadId()) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &Window::Procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);
    handle_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Window() {
    if (handle_ != nullptr) DestroyWindow(handle_);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND handle() const { return handle_; }
  DWORD thread_id() const { return thread_id_; }

  void PostTask(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    PostMessageW(handle_, kRunLoopTasksMessage, 0, 0);
  }

 private:
  void RunTasks() {
    std::deque<std::function<void()>> taken;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      taken.swap(tasks_);
    }
    for (auto& task : taken) task();
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
    if (message == brenvo::kRunPendingTasksMessage) {
      brenvo::MainThreadQueue::RunPending();
      return 0;
    }
    if (message == kRunLoopTasksMessage) {
      auto* self =
          reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (self != nullptr) self->RunTasks();
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND handle_ = nullptr;
  const DWORD thread_id_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

MainLoop::MainLoop() : window_(std::make_unique<Window>()) {}

MainLoop::~MainLoop() = default;

platform::WindowHandle MainLoop::window() const { return window_->handle(); }

void MainLoop::PostTask(std::function<void()> task) {
  window_->PostTask(std::move(task));
}

void MainLoop::Quit() {
  PostThreadMessageW(window_->thread_id(), WM_QUIT, 0, 0);
}

void MainLoop::Run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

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
