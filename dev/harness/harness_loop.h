#ifndef HARNESS_HARNESS_LOOP_H_
#define HARNESS_HARNESS_LOOP_H_

#include <functional>
#include <memory>

#include "platform/platform.h"

namespace harness {

// The harness's main thread: wakes for the bridge's reply queue as the host
// window does, and runs tasks handed over from the driver's thread.
class HarnessLoop {
 public:
  HarnessLoop();
  ~HarnessLoop();
  HarnessLoop(const HarnessLoop&) = delete;
  HarnessLoop& operator=(const HarnessLoop&) = delete;

  // The target of the bridge's main-thread queue.
  platform::WindowHandle Target() const;
  // Any thread.
  void PostTask(std::function<void()> task);
  void Quit();
  // Main thread, until Quit.
  void Run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace harness

#endif  // HARNESS_HARNESS_LOOP_H_
