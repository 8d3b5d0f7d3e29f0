#include "platform/native_window.h"

namespace platform {

void NativeMessageLoop::Post(unsigned message) {
  PostTask([this, message] { on_message_(message); });
}

// Notified after the unlock, so the woken thread does not block on the lock
// at once. The poster still touches the loop after the item is visible: the
// loop must outlive every thread that may post to it.
void NativeMessageLoop::PostTask(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    items_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void NativeMessageLoop::Quit() {
  std::lock_guard<std::mutex> lock(mutex_);
  quit_ = true;
  ready_.notify_one();
}

bool NativeMessageLoop::RunOne(std::chrono::steady_clock::time_point until) {
  std::function<void()> item;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ready_.wait_until(lock, until,
                           [this] { return quit_ || !items_.empty(); })) {
      return false;
    }
    if (items_.empty()) return false;
    item = std::move(items_.front());
    items_.pop_front();
  }
  item();
  return true;
}

void NativeMessageLoop::Run() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (quit_) return;
    }
    RunOne(std::chrono::steady_clock::time_point::max());
  }
}

bool NativeMessageLoop::RunUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    RunOne(until);
  }
  return true;
}

}  // namespace platform
