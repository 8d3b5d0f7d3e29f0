#ifndef STANDINS_FLUTTER_WINDOWS_MAILBOX_H_
#define STANDINS_FLUTTER_WINDOWS_MAILBOX_H_

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace standin_engine {

// Private messages of the view window.
constexpr UINT kRunTasksMessage = WM_USER + 1;    // run the mailbox's tasks
constexpr UINT kFrameDrawnMessage = WM_USER + 2;  // run the next-frame callback
constexpr UINT kStartDriverMessage = WM_USER + 3;  // the loop runs: start
constexpr UINT kRepaintMessage = WM_USER + 4;      // the transcript grew

// Hands work from any thread to the main thread: a task is queued and the
// view window is woken; the view's window procedure runs the tasks. Once the
// view is gone (Close), tasks are refused and the queued ones dropped.
class Mailbox {
 public:
  using Task = std::function<void(HWND view)>;

  explicit Mailbox(HWND view) : view_(view) {}

  // Any thread. False when the view is gone.
  bool Post(Task task);
  // Any thread: PostMessageW to the view while it exists.
  void Wake(UINT message);

  // Main thread, from the view's window procedure: runs the queued tasks one
  // by one (a task may pump messages, so none is held under the lock).
  void RunTasks();
  // Main thread, when the view is destroyed.
  void Close();

 private:
  std::mutex mutex_;
  HWND view_;
  std::deque<Task> tasks_;
};

}  // namespace standin_engine

#endif  // STANDINS_FLUTTER_WINDOWS_MAILBOX_H_
