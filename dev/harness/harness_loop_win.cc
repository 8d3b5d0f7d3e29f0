#include <windows.h>

#include <deque>
#include <mutex>

#include "bridge/main_thread_queue.h"
#include "harness/harness_loop.h"

namespace harness {
namespace {

// Wakes the loop for tasks handed over by the driver's thread.
constexpr UINT kRunHarnessTasksMessage = WM_APP + 2;
const wchar_t kClassName[] = L"BRENVO_HARNESS_MESSAGES";

}  // namespace

struct HarnessLoop::Impl {
  HWND window = nullptr;
  DWORD thread_id = 0;
  std::mutex mutex;
  std::deque<std::function<void()>> tasks;

  void RunTasks() {
    std::deque<std::function<void()>> taken;
    {
      std::lock_guard<std::mutex> lock(mutex);
      taken.swap(tasks);
    }
    for (auto& task : taken) task();
  }

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam,
                               LPARAM lparam) {
    if (message == brenvo::kRunPendingTasksMessage) {
      brenvo::MainThreadQueue::RunPending();
      return 0;
    }
    if (message == kRunHarnessTasksMessage) {
      auto* impl =
          reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (impl != nullptr) impl->RunTasks();
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }
};

HarnessLoop::HarnessLoop() : impl_(std::make_unique<Impl>()) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = Impl::Proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClassName;
  RegisterClassW(&window_class);
  // A message-only window: it receives posted messages and is never shown.
  impl_->window =
      CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                      GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(impl_->window, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(impl_.get()));
  impl_->thread_id = GetCurrentThreadId();
}

HarnessLoop::~HarnessLoop() {
  if (impl_->window != nullptr) DestroyWindow(impl_->window);
}

platform::WindowHandle HarnessLoop::Target() const { return impl_->window; }

void HarnessLoop::PostTask(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->tasks.push_back(std::move(task));
  }
  PostMessageW(impl_->window, kRunHarnessTasksMessage, 0, 0);
}

void HarnessLoop::Quit() {
  PostThreadMessageW(impl_->thread_id, WM_QUIT, 0, 0);
}

void HarnessLoop::Run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace harness
