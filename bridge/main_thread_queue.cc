/*
 * Holds one process-wide task queue that other threads fill and the host window's thread empties:
 * Post appends a task and then sends the wake message, and RunPending takes the whole batch and
 * runs it in order.
 */
#include "bridge/main_thread_queue.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

namespace brenvo {
namespace {

struct QueueState {
  std::atomic<platform::WindowHandle> target{nullptr};
  std::mutex mutex;  // guards tasks only; never held while a task runs
  std::deque<MainThreadQueue::Task> tasks;
};

QueueState& State() {
  static QueueState state;
  return state;
}

}  // namespace

void MainThreadQueue::SetTargetWindow(platform::WindowHandle window) {
  State().target.exchange(window);
}

void MainThreadQueue::Post(Task task) {
  QueueState& state = State();
  platform::WindowHandle target = state.target.load();
  if (target == nullptr) return;  // dropped: its captures die here
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.tasks.push_back(std::move(task));
  }
  platform::PostWake(target, kRunPendingTasksMessage);
}

void MainThreadQueue::RunPending() {
  std::deque<Task> taken;
  {
    QueueState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Taking the batch in one swap lets a running task call Post without deadlock; what it adds
    // waits for the next RunPending.
    taken.swap(state.tasks);
  }
  while (!taken.empty()) {
    Task task = std::move(taken.front());
    taken.pop_front();
    task();
  }
}

}  // namespace brenvo
