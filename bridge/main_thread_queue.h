#ifndef BRIDGE_MAIN_THREAD_QUEUE_H_
#define BRIDGE_MAIN_THREAD_QUEUE_H_

#include <functional>

#include "platform/platform.h"

namespace brenvo {

// Wakes the host window to run the queued tasks (WM_APP + 1).
constexpr unsigned kRunPendingTasksMessage = 0x8001;

// Hands tasks from worker threads to the main thread, first in, first out.
class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  // The window whose thread runs the tasks; null while no host window exists.
  static void SetTargetWindow(platform::WindowHandle window);
  // Any thread. Without a target window the task is dropped unrun.
  static void Post(Task task);
  // Main thread: runs every task queued so far, outside the lock.
  static void RunPending();
};

}  // namespace brenvo

#endif  // BRIDGE_MAIN_THREAD_QUEUE_H_
