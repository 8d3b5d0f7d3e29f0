#include "bridge/main_thread_queue.h"
#include "platform/native_window.h"
#include "testing/main_loop.h"

namespace brenvo_test {

class MainLoop::Window : public platform::NativeMessageLoop {
 public:
  Window()
      : platform::NativeMessageLoop([](unsigned message) {
          if (message == brenvo::kRunPendingTasksMessage) {
            brenvo::MainThreadQueue::RunPending();
          }
        }) {}
};

MainLoop::MainLoop() : window_(std::make_unique<Window>()) {}

MainLoop::~MainLoop() = default;

platform::WindowHandle MainLoop::window() const {
  return static_cast<platform::NativeWindow*>(window_.get());
}

void MainLoop::PostTask(std::function<void()> task) {
  window_->PostTask(std::move(task));
}

void MainLoop::Quit() { window_->Quit(); }

void MainLoop::Run() { window_->Run(); }

bool MainLoop::RunUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit) {
  return window_->RunUntil(done, limit);
}

}  // namespace brenvo_test
