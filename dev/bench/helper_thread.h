#ifndef BENCH_HELPER_THREAD_H_
#define BENCH_HELPER_THREAD_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace brenvo_bench {

// A thread that runs the jobs handed to it, one at a time: it plays the
// worker that answers, without a thread start in the measured path.
class HelperThread {
 public:
  HelperThread() : thread_([this] { Loop(); }) {}
  ~HelperThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  void Run(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = std::move(job);
    }
    ready_.notify_one();
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return stop_ || job_ != nullptr; });
        if (stop_) return;
        job.swap(job_);
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::function<void()> job_;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

// Long enough for the main thread to be asleep in its wait when a hand-off
// starts, as it is when a worker answers an idle host.
inline void LetMainThreadSleep() {
  std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace brenvo_bench

#endif  // BENCH_HELPER_THREAD_H_
