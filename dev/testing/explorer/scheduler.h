#ifndef TESTING_EXPLORER_SCHEDULER_H_
#define TESTING_EXPLORER_SCHEDULER_H_

// Holds a program's threads at its points and lets one go at a time, so
// that only the explorer decides the order of their steps.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/explorer/ordering.h"

namespace explorer {

using Condition = std::function<bool()>;

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // What held threads call (directly, or through the program's adapter).
  // Every held thread runs only between being let go and its next point.

  // The calling held thread is about to start a thread: the new thread's
  // number. The new thread counts as running until it first parks or ends,
  // and touches nothing shared before that.
  int ThreadStarting();
  // Parks thread `id` at `point` until the explorer lets it go; with a
  // condition, only once the condition holds.
  void Reach(int id, const Point& point, const Condition& until = nullptr);
  // Parks thread `id` at a bounded wait for `settled`: the explorer lets it
  // go at any time, and it returns whether `settled` held then (settled
  // before the bound, or the bound passed).
  bool ReachBounded(int id, const Point& point, const Condition& settled);
  void ThreadEnded(int id);
  // Records an event of the ordering running now, at the step running now.
  void Record(std::string name, std::vector<std::string> args = {});
  // The step running now; 0 while the ordering is being set up.
  int64_t Step() const;
  // Whether every thread but `id` has ended (a condition for a join).
  bool OthersEnded(int id) const;

  // What the explorer calls, from a thread that is not held.

  // Starts ordering `number`: no threads, no steps, no events, step 0.
  void BeginOrdering(long number);
  // Waits until every thread is parked or has ended; false when one is
  // still running after `limit` (it blocked outside the points).
  bool AwaitQuiet(std::chrono::milliseconds limit);
  // The steps parked threads can run now, by thread. Only while quiet.
  std::vector<Pending> Enabled() const;
  bool AllEnded() const;
  // Lets the thread of `next` run it.
  void Run(const Pending& next);
  // Never lets a thread go again: those parked stay parked, and those still
  // running park for good at their next point.
  void Abandon();
  // Only while quiet, or after the ordering.
  const Ordering& ordering() const { return ordering_; }

 private:
  struct Slot {
    std::condition_variable go_changed;
    std::thread::id thread;
    Point point{"", 0};
    Condition until;
    bool bounded = false;
    bool parked = false;
    bool go = false;
    bool settled = false;
    bool ended = false;
    int64_t started_in = 0;
  };

  bool Park(int id, const Point& point, const Condition& until, bool bounded);

  mutable std::mutex mutex_;
  std::condition_variable quiet_;
  std::deque<Slot> slots_;  // a parked thread keeps a reference to its own
  int running_ = 0;
  bool abandoned_ = false;
  Ordering ordering_;
};

}  // namespace explorer

#endif  // TESTING_EXPLORER_SCHEDULER_H_
