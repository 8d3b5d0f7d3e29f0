// The explorer's run of each ordering on toy programs: conditions, bounded
// waits, the length bound, the record of events, and the ways an ordering
// can fail besides its checks.
#include "testing/explorer/explorer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "testing/explorer/tests/toy_program.h"

namespace explorer_test {
namespace {

using explorer::Event;
using explorer::Explorer;
using explorer::Options;
using explorer::Ordering;
using explorer::Report;
using Lines = std::vector<std::string>;

constexpr explorer::Things kFlag = Thing(0);
constexpr Point kSet{"set", kFlag};

TEST(ExplorerTest, LetsAWaiterGoOnlyOnceItsConditionHolds) {
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  std::atomic<bool> flag{false};
  std::atomic<bool> waited_for_nothing{false};
  toy.reset = [&] { flag = waited_for_nothing = false; };
  toy.AddThread([&] {
    toy.Hold({"wait", kFlag}, [&] { return flag.load(); });
    if (!flag) waited_for_nothing = true;
  });
  toy.AddThread([&] {
    toy.Hold(kSet);
    flag = true;
  });
  toy.check = [&](const Ordering&) {
    return waited_for_nothing ? Lines{"went before its condition"} : Lines{};
  };
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{});
  EXPECT_EQ(report.orderings, 1) << report.Summary();
}

TEST(ExplorerTest, RunsABoundedWaitBothSettledAndPastItsBound) {
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  std::atomic<bool> flag{false};
  std::set<bool> outcomes;
  bool outcome = false;
  toy.reset = [&] { flag = false; };
  toy.AddThread([&] {
    outcome = toy.HoldBounded({"wait", kFlag}, [&] { return flag.load(); });
  });
  toy.AddThread([&] {
    toy.Hold(kSet);
    flag = true;
  });
  toy.check = [&](const Ordering& ordering) {
    outcomes.insert(outcome);
    const bool labelled =
        ordering.Print().find(outcome ? "wait#settled" : "wait#bound") !=
        std::string::npos;
    return labelled ? Lines{} : Lines{"outcome not in the steps"};
  };
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{});
  EXPECT_EQ(outcomes, (std::set<bool>{false, true}));
  EXPECT_EQ(report.bounds_passed, 1);
  EXPECT_EQ(report.bounds_settled, 1);
}

// A waiter that spins at its point instead of waiting on a condition: some
// ordering runs it for ever, so the set must fail, not run for ever.
class ExplorerSpinTest : public ::testing::TestWithParam<bool> {};

TEST_P(ExplorerSpinTest, FailsASpinningWaiterAsNoProgress) {
  const bool spinner_first = GetParam();
  Options options;
  options.max_steps = 30;
  // Kept: the spinner stays parked after the test, reading it.
  static std::atomic<bool>* const flags = new std::atomic<bool>[2]();
  std::atomic<bool>& flag = flags[spinner_first ? 0 : 1];
  Explorer explorer(options);
  ToyProgram toy(explorer.scheduler());
  toy.reset = [&] { flag = false; };
  auto spin = [&] {
    while (!flag) toy.Hold({"spin", kFlag});
  };
  auto set = [&] {
    toy.Hold(kSet);
    flag = true;
  };
  toy.AddThread(spinner_first ? std::function<void()>(spin) : set);
  toy.AddThread(spinner_first ? std::function<void()>(set) : spin);
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{"no progress: 30 steps and not at the end"});
  EXPECT_TRUE(report.threads_left);
  // Spinning first, the first ordering spins; second, each ordering spins
  // once more than the one before, until one passes the bound.
  std::string steps;
  for (int s = 0; s < (spinner_first ? 30 : 29); ++s) {
    steps += std::string(s == 0 ? "" : " ") + (spinner_first ? "1" : "2");
    steps += ":spin";
  }
  if (!spinner_first) steps += " 1:set";
  EXPECT_EQ(report.failing_ordering, steps);
}

INSTANTIATE_TEST_SUITE_P(Spinners, ExplorerSpinTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "first" : "second";
                         });

TEST(ExplorerTest, RecordsEveryEventInTheOrderingAndStepItHappensIn) {
  // The reset's own work (the state every ordering starts from) is the new
  // ordering's, at step 0; a thread's events carry its step and number.
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  long resets = 0;
  toy.reset = [&] {
    ++resets;
    explorer.scheduler().Record("preset");
  };
  for (int t = 1; t <= 2; ++t) {
    toy.AddThread([&, t] {
      toy.Hold({"act", kFlag});
      explorer.scheduler().Record("act", {std::to_string(t)});
      toy.Hold({"act", kFlag});
      explorer.scheduler().Record("act", {std::to_string(t)});
    });
  }
  toy.check = [&](const Ordering& ordering) {
    Lines faults;
    if (ordering.number != resets) faults.push_back("ordering number");
    if (ordering.events.size() != 5 || ordering.events[0].name != "preset" ||
        ordering.events[0].step != 0 || ordering.events[0].thread != -1) {
      faults.push_back("the preset is not the ordering's first event at 0");
    }
    for (size_t e = 1; e < ordering.events.size(); ++e) {
      const Event& event = ordering.events[e];
      const int64_t step = event.step;
      if (step < 1 || step > static_cast<int64_t>(ordering.steps.size()) ||
          ordering.steps[static_cast<size_t>(step - 1)].thread !=
              event.thread ||
          event.args != Lines{std::to_string(event.thread)}) {
        faults.push_back("event " + std::to_string(e) + " misplaced");
      }
    }
    return faults;
  };
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{}) << report.failing_ordering;
  EXPECT_EQ(report.orderings, 6);
}

TEST(ExplorerTest, ShowsTheProgramEachStepBeforeItRuns) {
  // Between steps the program sees what ran, what can go and what goes.
  class Watcher : public ToyProgram {
   public:
    using ToyProgram::ToyProgram;
    void BeforeStep(const Ordering& ordering,
                    const std::vector<explorer::Pending>& enabled,
                    const explorer::Pending& next) override {
      seen += std::to_string(ordering.steps.size()) + ":";
      for (const explorer::Pending& p : enabled) seen += p.step.Label() + ",";
      seen += ">" + std::to_string(next.step.thread) + " ";
    }
    std::string seen;
  };
  Explorer explorer;
  Watcher toy(explorer.scheduler());
  std::atomic<bool> flag{false};
  toy.reset = [&] {
    flag = false;
    toy.seen += "| ";
  };
  toy.AddThread([&] {
    toy.Hold({"wait", kFlag}, [&] { return flag.load(); });
    toy.Hold({"then", kFlag});
  });
  toy.AddThread([&] {
    toy.Hold(kSet);
    flag = true;
  });
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{});
  EXPECT_EQ(toy.seen, "| 0:set,>2 1:wait,>1 2:then,>1 ");
}

TEST(ExplorerTest, FailsWhenNoThreadCanGoOn) {
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  static std::atomic<bool> never{false};
  toy.AddThread([&] {
    toy.Hold({"wait", kFlag}, [] { return never.load(); });
  });
  toy.AddThread([&] { toy.Hold({"pass", kFlag}); });
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{"no thread can go on (deadlock)"});
  EXPECT_EQ(report.failing_ordering, "2:pass");
}

TEST(ExplorerTest, FailsWhenAThreadBlocksOutsideThePoints) {
  Options options;
  options.quiet_limit = std::chrono::milliseconds(300);
  Explorer explorer(options);
  ToyProgram toy(explorer.scheduler());
  // Kept: both threads stay where they are after the test.
  static std::mutex* const lock = new std::mutex;
  toy.AddThread([&] {
    lock->lock();
    toy.Hold({"holding", kFlag});
    lock->unlock();
  });
  toy.AddThread([&] {
    toy.Hold({"take", kFlag});
    std::lock_guard<std::mutex> guard(*lock);
  });
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{"a thread blocked outside the points"});
  EXPECT_EQ(report.failing_ordering, "2:take");
}

TEST(ExplorerTest, FailsWhenAReplayedOrderingDiffers) {
  // State the reset forgets: the replay of the first steps goes elsewhere.
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  int runs = 0;
  toy.AddThread([&] { toy.Hold({++runs == 1 ? "first" : "again", kFlag}); });
  toy.AddThread([&] { toy.Hold(kSet); });
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{"a replayed ordering differed"});
}

TEST(ExplorerTest, FailsWhenAReplayedOrderingEndsBeforeItsTurn) {
  // The second time thread 1 starts no thread: the replay ends at the
  // point where the search meant to run thread 2 first.
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  int runs = 0;
  toy.AddThread([&] {
    toy.Hold({"a", kFlag});
    if (++runs > 1) return;
    toy.Start([&] { toy.Hold(kSet); });
    toy.Hold({"b", kFlag});
  });
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{"a replayed ordering differed"});
  EXPECT_EQ(report.failing_ordering, "1:a");
  EXPECT_FALSE(report.threads_left);
}

TEST(ExplorerTest, ReportsTheFailuresOfTheFirstFailingOrderingWithItsSteps) {
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  toy.AddThread([&] { toy.Hold({"a", kFlag}); });
  toy.AddThread([&] { toy.Hold({"b", kFlag}); });
  toy.check = [&](const Ordering& ordering) {
    return ordering.number == 2 ? Lines{"second", "fault"} : Lines{};
  };
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, (Lines{"second", "fault"}));
  EXPECT_EQ(report.failing_ordering, "2:b 1:a");
  EXPECT_EQ(report.orderings, 2);
  EXPECT_FALSE(report.threads_left);
}

}  // namespace
}  // namespace explorer_test
