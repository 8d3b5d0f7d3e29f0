#ifndef STANDINS_FLUTTER_SDK_ENGINE_MAILBOX_H_
#define STANDINS_FLUTTER_SDK_ENGINE_MAILBOX_H_

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace standin_engine {

// Private messages of the engine's windows (the view and the task window).
constexpr UINT kRunTasksMessage = WM_USER + 1;    // run the mailbox's tasks
constexpr UINT kFrameDrawnMessage = WM_USER + 2;  // run the next-frame callback
constexpr UINT kStartDriverMessage = WM_USER + 3;  // the loop runs: start
constexpr UINT kRepaintMessage = WM_USER + 4;      // the transcript grew

// Hands work from any thread to the main thread: a task is queued and its
// window is woken; the window's procedure runs the tasks. Once the mailbox
// is closed, tasks are refused and the queued ones cancelled.
class Mailbox {
 public:
  using Task = std::function<void(HWND window)>;
  // Runs instead of the task when the mailbox closes first.
  using Cancel = std::function<void()>;

  explicit Mailbox(HWND window) : window_(window) {}

  // Any thread. False when the mailbox is closed; neither function runs.
  bool Post(Task task, Cancel cancel = nullptr);
  // Any thread: PostMessageW to the window while the mailbox is open.
  void Wake(UINT message);

  // Main thread, from the window's procedure: runs the queued tasks one by
  // one (a task may pump messages, so none is held under the lock).
  void RunTasks();
  // Main thread, when the window's owner goes: later tasks are refused, and
  // the cancel of each queued one runs here, in order.
  void Close();

 private:
  struct Entry {
    Task task;
    Cancel cancel;
  };

  std::mutex mutex_;
  HWND window_;
  std::deque<Entry> entries_;
};

}  // namespace standin_engine

#endif  // STANDINS_FLUTTER_SDK_ENGINE_MAILBOX_H_
