#include "bridge/main_thread_queue.h"
#include "harness/harness_loop.h"
#include "platform/native_window.h"

namespace harness {

struct HarnessLoop::Impl {
  platform::NativeMessageLoop loop{[](unsigned message) {
    if (message == brenvo::kRunPendingTasksMessage) {
      brenvo::MainThreadQueue::RunPending();
    }
  }};
};

HarnessLoop::HarnessLoop() : impl_(std::make_unique<Impl>()) {}
HarnessLoop::~HarnessLoop() = default;

platform::WindowHandle HarnessLoop::Target() const {
  return static_cast<platform::NativeWindow*>(&impl_->loop);
}

void HarnessLoop::PostTask(std::function<void()> task) {
  impl_->loop.PostTask(std::move(task));
}

void HarnessLoop::Quit() { impl_->loop.Quit(); }

void HarnessLoop::Run() { impl_->loop.Run(); }

}  // namespace harness
