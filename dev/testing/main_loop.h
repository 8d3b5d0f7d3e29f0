#ifndef TESTING_MAIN_LOOP_H_
#define TESTING_MAIN_LOOP_H_

#include <chrono>
#include <functional>
#include <memory>

#include "platform/platform.h"

namespace brenvo_test {

// The host's main thread in a test: a window on the thread that runs the
// loop which runs the bridge's reply queue whenever it is woken, as the host
// window does. Give window() to MainThreadQueue::SetTargetWindow.
class MainLoop {
 public:
  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Null when the window could not be made.
  platform::WindowHandle window() const;

  // Runs what reaches the loop until `done` holds or `limit` passes (a
  // bound that only a hang reaches); returns whether it holds.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  class Window;
  std::unique_ptr<Window> window_;
};

}  // namespace brenvo_test

#endif  // TESTING_MAIN_LOOP_H_
