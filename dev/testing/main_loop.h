#ifndef TESTING_MAIN_LOOP_H_
#define TESTING_MAIN_LOOP_H_

#include <chrono>
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace brenvo_test {

// The host's main thread without the host's window, for tests and the
// bridge harness: a window of the thread that runs the loop, which runs the
// bridge's reply queue whenever it is woken, as the host window does, and
// the tasks handed to it. Give window() to MainThreadQueue::SetTargetWindow.
class MainLoop {
 public:
  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Null when the window could not be made.
  platform::WindowHandle window() const;

  // Any thread.
  void PostTask(std::function<void()> task);
  void Quit();

  // Main thread, until Quit.
  void Run();
  // Main thread: runs what reaches the loop until `done` holds or `limit`
  // passes (a bound that only a hang reaches); returns whether it holds.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  class Window;
  std::unique_ptr<Window> window_;
};

}  // namespace brenvo_test

#endif  // TESTING_MAIN_LOOP_H_
