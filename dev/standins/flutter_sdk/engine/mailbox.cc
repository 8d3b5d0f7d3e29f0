#include "standins/flutter_sdk/engine/mailbox.h"

namespace standin_engine {

bool Mailbox::Post(Task task, Cancel cancel) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (window_ == nullptr) return false;
  entries_.push_back({std::move(task), std::move(cancel)});
  PostMessageW(window_, kRunTasksMessage, 0, 0);
  return true;
}

void Mailbox::Wake(UINT message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (window_ != nullptr) PostMessageW(window_, message, 0, 0);
}

void Mailbox::RunTasks() {
  for (;;) {
    Task task;
    HWND window;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (window_ == nullptr || entries_.empty()) return;
      task = std::move(entries_.front().task);
      entries_.pop_front();
      window = window_;
    }
    task(window);
  }
}

void Mailbox::Close() {
  std::deque<Entry> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = nullptr;
    dropped.swap(entries_);
  }
  // Outside the lock: a cancel may be anything, even a Post (refused now).
  for (Entry& entry : dropped) {
    if (entry.cancel) entry.cancel();
  }
}

}  // namespace standin_engine
