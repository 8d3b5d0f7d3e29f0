#ifndef TESTING_EXPLORER_TESTS_TOY_PROGRAM_H_
#define TESTING_EXPLORER_TESTS_TOY_PROGRAM_H_

// Toy programs for the explorer's own tests: a few threads over plain
// shared values, parked at points of the explorer's scheduler (what an
// adapter does for a real program, in a few lines).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/explorer/explorer.h"

namespace explorer_test {

using explorer::Condition;
using explorer::Point;

class ToyProgram : public explorer::Program {
 public:
  explicit ToyProgram(explorer::Scheduler& scheduler) : scheduler_(scheduler) {}
  // Joins the threads that ended; those the explorer left parked stay.
  ~ToyProgram() override;

  // Thread 0 starts a thread with this body at every ordering's start,
  // numbered 1, 2, ... in the order they were added.
  void AddThread(std::function<void()> body);
  // Starts a thread now; only from a held thread.
  void Start(std::function<void()> body);
  // Park the calling held thread.
  void Hold(const Point& point, const Condition& until = nullptr);
  bool HoldBounded(const Point& point, const Condition& settled);

  // What the test sets up and checks.
  std::function<void()> reset;
  std::function<std::vector<std::string>(const explorer::Ordering&)> check;

  void Reset() override;
  void Main() override;
  std::vector<std::string> Check(const explorer::Ordering& ordering) override;

 private:
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  void JoinEnded();

  explorer::Scheduler& scheduler_;
  std::vector<std::function<void()>> bodies_;
  std::mutex mutex_;
  std::vector<Running> running_;
};

// The thing number `index` as a set of one.
constexpr explorer::Things Thing(int index) {
  return explorer::Things{1} << index;
}

}  // namespace explorer_test

#endif  // TESTING_EXPLORER_TESTS_TOY_PROGRAM_H_
