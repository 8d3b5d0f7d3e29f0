#include "standins/flutter_windows/mailbox.h"

#include <utility>

namespace standin_engine {

bool Mailbox::Post(Task task) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (view_ == nullptr) return false;
  tasks_.push_back(std::move(task));
  PostMessageW(view_, kRunTasksMessage, 0, 0);
  return true;
}

void Mailbox::Wake(UINT message) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (view_ != nullptr) PostMessageW(view_, message, 0, 0);
}

void Mailbox::RunTasks() {
  for (;;) {
    Task task;
    HWND view;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (view_ == nullptr || tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      view = view_;
    }
    task(view);
  }
}

void Mailbox::Close() {
  std::deque<Task> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    view_ = nullptr;
    dropped.swap(tasks_);
  }
  // Destroyed outside the lock: a task's captures may be anything.
}

}  // namespace standin_engine
