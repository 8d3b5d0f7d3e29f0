#ifndef PLATFORM_NATIVE_WINDOW_H_
#define PLATFORM_NATIVE_WINDOW_H_

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

// Native stand-ins for what Windows gives the host: a window that receives
// posted messages, and the debugger output.
namespace platform {

// What a WindowHandle points to in the native build.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  virtual void Post(unsigned message) = 0;
};

// A main-thread loop: posted messages and tasks run, in order, on the thread
// that calls Run or RunUntil.
class NativeMessageLoop : public NativeWindow {
 public:
  explicit NativeMessageLoop(std::function<void(unsigned)> on_message)
      : on_message_(std::move(on_message)) {}

  void Post(unsigned message) override;
  void PostTask(std::function<void()> task);
  void Quit();

  // Runs until Quit.
  void Run();
  // Runs until `done` holds (checked after each item) or the time is up;
  // returns whether it holds.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit);

 private:
  bool RunOne(std::chrono::steady_clock::time_point until);

  std::function<void(unsigned)> on_message_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> items_;
  bool quit_ = false;
};

// Everything written to the native debugger output since the last call.
std::wstring TakeDebugOutput();

}  // namespace platform

#endif  // PLATFORM_NATIVE_WINDOW_H_
