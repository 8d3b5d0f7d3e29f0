#ifndef TESTING_EXPLORER_EXPLORER_H_
#define TESTING_EXPLORER_EXPLORER_H_

// Runs a program's orderings one by one under the scheduler, as the search
// picks them, and checks each: the explorer of a small set of overlapping
// operations. It knows nothing of the program beyond its points.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/explorer/ordering.h"
#include "testing/explorer/scheduler.h"

namespace explorer {

class Search;

// What is explored. Its threads park at points of the explorer's
// scheduler; thread 0 runs Main, and every other thread is started by a
// held thread (Scheduler::ThreadStarting).
class Program {
 public:
  virtual ~Program() = default;
  // Puts everything the threads share back as every ordering starts. The
  // ordering has begun: what it records is the ordering's, at step 0.
  virtual void Reset() = 0;
  // The body of held thread 0; the explorer ends the thread after it.
  virtual void Main() = 0;
  // Called while every held thread is parked, before `next` (one of
  // `enabled`) runs: for checks that read the shared state between steps.
  virtual void BeforeStep(const Ordering& ordering,
                          const std::vector<Pending>& enabled,
                          const Pending& next) {
    (void)ordering;
    (void)enabled;
    (void)next;
  }
  // After an ordering has ended: what it did wrong, one line each.
  virtual std::vector<std::string> Check(const Ordering& ordering) = 0;
};

struct Options {
  // < 0: every ordering up to equivalence; otherwise every ordering with at
  // most this many preemptions.
  int preemption_bound = -1;
  // An ordering longer than this makes no progress (a thread spins at its
  // point): it fails.
  size_t max_steps = 1000;
  // A thread running this long without reaching a point is blocked outside
  // them (a bound that only a hang reaches).
  std::chrono::milliseconds quiet_limit{20000};
};

struct Report {
  int preemption_bound = -1;
  bool bound_hit = false;   // some ordering was cut short of a preemption
  long orderings = 0;       // run (to their end or their failure)
  long redundant = 0;       // of them, repeats of an earlier class
  long bounds_passed = 0;   // orderings where a bounded wait saw its bound
  long bounds_settled = 0;  // orderings where one settled before it
  // The first failing ordering ends the search: what it did wrong, and its
  // steps.
  std::vector<std::string> failures;
  std::string failing_ordering;
  // Threads were left parked for good (no progress, a deadlock, a thread
  // blocked outside the points, a replay that differed).
  bool threads_left = false;

  // Every class of orderings was run: no bound, or one never reached.
  bool Exhaustive() const { return preemption_bound < 0 || !bound_hit; }
  // "exhaustive, 20 orderings" or "bounded (<= 2 preemptions), 1480
  // orderings", with the redundant ones and the bounded waits' outcomes.
  std::string Summary() const;
};

class Explorer {
 public:
  explicit Explorer(Options options = Options());
  // When threads were left parked, the scheduler stays for them.
  ~Explorer();
  Explorer(const Explorer&) = delete;
  Explorer& operator=(const Explorer&) = delete;

  // What the program's threads park at. It lives as long as the explorer,
  // or for good when threads were left parked.
  Scheduler& scheduler() { return *scheduler_; }

  // Runs the orderings until none is left or one fails. Once threads were
  // left parked, it runs no more.
  Report Explore(Program& program);

 private:
  // Runs one ordering; false when it failed.
  bool RunOrdering(Program& program, Search& search, long number,
                   Report& report);
  bool Fail(Report& report, std::vector<std::string> failures);
  bool LeaveThreads(Report& report, std::string why);

  Options options_;
  std::unique_ptr<Scheduler> scheduler_;
  std::thread main_;
};

}  // namespace explorer

#endif  // TESTING_EXPLORER_EXPLORER_H_
