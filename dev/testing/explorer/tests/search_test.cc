// The search on toy programs: what it finds, and how many orderings it runs
// (measured, so that the reduction is shown, not assumed).
#include "testing/explorer/search.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "testing/explorer/explorer.h"
#include "testing/explorer/tests/toy_program.h"

namespace explorer_test {
namespace {

using explorer::Explorer;
using explorer::Options;
using explorer::Ordering;
using explorer::Report;
using explorer::Things;
using Lines = std::vector<std::string>;

constexpr Things kX = Thing(0);
constexpr Point kLoad{"load", kX};
constexpr Point kStore{"store", kX};
constexpr Point kCompareExchange{"compare_exchange", kX};

Options Bound(int preemptions) {
  Options options;
  options.preemption_bound = preemptions;
  return options;
}

TEST(SearchTest, FindsALostUpdateByALoadAndAStore) {
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  std::atomic<int> x{0};
  toy.reset = [&] { x = 0; };
  for (int t = 0; t < 2; ++t) {
    toy.AddThread([&] {
      toy.Hold(kLoad);
      const int seen = x.load();
      toy.Hold(kStore);
      x.store(seen + 1);
    });
  }
  toy.check = [&](const Ordering&) {
    return x == 2 ? Lines{} : Lines{"lost update: x is " + std::to_string(x)};
  };
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{"lost update: x is 1"});
  EXPECT_EQ(report.orderings, 2) << report.Summary();
  EXPECT_EQ(report.failing_ordering, "1:load 2:load 1:store 2:store");
}

TEST(SearchTest, FindsTheCompareExchangeVersionClean) {
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  std::atomic<int> x{0};
  long retried_in = 0;  // orderings where a compare-exchange failed
  toy.reset = [&] { x = 0; };
  for (int t = 0; t < 2; ++t) {
    toy.AddThread([&] {
      for (;;) {
        toy.Hold(kLoad);
        int seen = x.load();
        toy.Hold(kCompareExchange);
        if (x.compare_exchange_strong(seen, seen + 1)) break;
        explorer.scheduler().Record("retry");
      }
    });
  }
  toy.check = [&](const Ordering& ordering) {
    if (!ordering.events.empty()) ++retried_in;
    return x == 2 ? Lines{} : Lines{"lost update: x is " + std::to_string(x)};
  };
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{});
  EXPECT_TRUE(report.Exhaustive());
  EXPECT_GT(retried_in, 0) << report.Summary();
}

// Threads of k steps each; which thing each step touches.
struct Shape {
  const char* name;
  int threads;
  int steps;
  Things (*touches)(int thread, int step);
  int preemption_bound;
  bool yields;
  long orderings;  // expected
  bool bound_hit;  // expected
};

Things Own(int thread, int) { return Thing(thread); }
Things Shared(int, int) { return Thing(9); }
Things FirstShared(int thread, int step) {
  return step == 0 ? Thing(9) : Thing(thread);
}

class SearchCountTest : public ::testing::TestWithParam<Shape> {};

TEST_P(SearchCountTest, RunsTheKnownNumberOfOrderings) {
  const Shape& shape = GetParam();
  Options options = Bound(shape.preemption_bound);
  Explorer explorer(options);
  ToyProgram toy(explorer.scheduler());
  for (int t = 1; t <= shape.threads; ++t) {
    toy.AddThread([&toy, &shape, t] {
      for (int s = 0; s < shape.steps; ++s) {
        toy.Hold({"step", shape.touches(t, s), shape.yields});
      }
    });
  }
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.failures, Lines{});
  EXPECT_EQ(report.orderings, shape.orderings) << report.Summary();
  EXPECT_EQ(report.redundant, 0);
  EXPECT_EQ(report.bound_hit, shape.bound_hit);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SearchCountTest,
    ::testing::Values(
        // Reduced: one ordering per class.
        Shape{"two_independent_1", 2, 1, Own, -1, false, 1, false},
        Shape{"two_independent_4", 2, 4, Own, -1, false, 1, false},
        Shape{"three_independent_3", 3, 3, Own, -1, false, 1, false},
        Shape{"two_dependent_1", 2, 1, Shared, -1, false, 2, false},
        Shape{"two_dependent_2", 2, 2, Shared, -1, false, 6, false},
        Shape{"two_dependent_3", 2, 3, Shared, -1, false, 20, false},
        Shape{"two_dependent_4", 2, 4, Shared, -1, false, 70, false},
        Shape{"three_dependent_1", 3, 1, Shared, -1, false, 6, false},
        Shape{"three_dependent_2", 3, 2, Shared, -1, false, 90, false},
        Shape{"two_first_shared_3", 2, 3, FirstShared, -1, false, 2, false},
        Shape{"three_first_shared_2", 3, 2, FirstShared, -1, false, 6, false},
        // Bounded: every ordering within the bound, unreduced.
        Shape{"bound_0", 2, 3, Shared, 0, false, 2, true},
        Shape{"bound_1", 2, 3, Shared, 1, false, 6, true},
        Shape{"bound_not_reached", 2, 3, Shared, 10, false, 20, false},
        Shape{"bound_unreduced", 2, 3, Own, 10, false, 20, false},
        Shape{"bound_0_yielding", 2, 3, Shared, 0, true, 20, false}),
    [](const ::testing::TestParamInfo<Shape>& info) {
      return std::string(info.param.name);
    });

TEST(SearchTest, NeverPrunesADependentPair) {
  // One step of thread 1 and one of thread 2 share a thing, among steps
  // that share nothing (thread 3's too): both of their orders run.
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  const Things a = Thing(1), b = Thing(2), c = Thing(3), shared = Thing(4);
  toy.AddThread([&] {
    toy.Hold({"first", shared});
    explorer.scheduler().Record("1");
    for (int s = 0; s < 3; ++s) toy.Hold({"own", a});
  });
  toy.AddThread([&] {
    for (int s = 0; s < 3; ++s) toy.Hold({"own", b});
    toy.Hold({"last", shared});
    explorer.scheduler().Record("2");
  });
  toy.AddThread([&] {
    toy.Hold({"own", c});
    toy.Hold({"own", c});
  });
  std::set<std::string> orders;
  toy.check = [&](const Ordering& ordering) {
    std::string order;
    for (const explorer::Event& event : ordering.events) order += event.name;
    orders.insert(order);
    return Lines{};
  };
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(orders, (std::set<std::string>{"12", "21"}));
  EXPECT_EQ(report.orderings, 2);
}

TEST(SearchTest, CountsAThreadsStartAsBeforeItsFirstStep) {
  // Thread 1 starts thread 4 after its step: of the orders of the three
  // steps on `shared`, three have thread 1's before thread 4's. Thread 3's
  // step shares nothing.
  Explorer explorer;
  ToyProgram toy(explorer.scheduler());
  const Things shared = Thing(1), own = Thing(2);
  toy.AddThread([&] {
    toy.Hold({"start", shared});
    toy.Start([&] { toy.Hold({"started", shared}); });
  });
  toy.AddThread([&] { toy.Hold({"other", shared}); });
  toy.AddThread([&] { toy.Hold({"own", own}); });
  const Report report = explorer.Explore(toy);
  EXPECT_EQ(report.orderings, 3) << report.Summary();
  EXPECT_EQ(report.redundant, 0);
}

// Random small programs: every step appends its name to the log of each
// thing it touches, so the logs name the ordering's class (the order of
// every dependent pair). The reduced search must run every class the full
// search runs, and each once.
struct Classes {
  std::set<std::vector<std::vector<int>>> seen;
  Report report;
};

// A step, which may wait (for a thing's log to have an entry) at its point,
// unbounded or bounded; a bounded wait logs its outcome too.
struct RandomStep {
  Things touches = 0;
  enum { kGo, kUntil, kBounded } wait = kGo;
  int thing = 0;  // the log it waits on
};

Classes RunRandomProgram(unsigned seed, int preemption_bound) {
  std::mt19937 random(seed);
  auto steps_of = [&random](size_t count) {
    std::vector<RandomStep> steps(count);
    for (RandomStep& step : steps) step.touches = random() % 8;
    return steps;
  };
  // At most eight steps, so that the full search stays small: two threads
  // of up to three steps, the first of which may start a third of up to two
  // after its first step, or three threads of up to two.
  const int threads = 2 + static_cast<int>(random() % 2);
  std::vector<std::vector<RandomStep>> program;
  for (int t = 0; t < threads; ++t) {
    program.push_back(steps_of(1 + random() % (threads == 2 ? 3 : 2)));
  }
  const bool spawns = threads == 2 && random() % 2 == 0;
  std::vector<RandomStep> spawned = steps_of(1 + random() % 2);
  // Thread 0's first step waits for nothing and logs something, which the
  // waits of other threads' steps can wait for: none waits for ever.
  RandomStep& first = program[0][0];
  first.touches = 1 + random() % 7;
  for (size_t t = 1; t < program.size(); ++t) {
    for (RandomStep& step : program[t]) {
      const unsigned kind = random() % 4;
      if (kind == 0) {
        do {
          step.thing = static_cast<int>(random() % 3);
        } while (((first.touches >> step.thing) & 1) == 0);
        step.wait = RandomStep::kUntil;
      } else if (kind == 1) {
        step.thing = static_cast<int>(random() % 3);
        step.wait = RandomStep::kBounded;
      }
      if (step.wait != RandomStep::kGo) step.touches |= Thing(step.thing);
    }
  }

  Explorer explorer(Bound(preemption_bound));
  ToyProgram toy(explorer.scheduler());
  std::array<std::vector<int>, 3> logs;
  Classes classes;
  auto run = [&toy, &logs](int name, const std::vector<RandomStep>& steps,
                           size_t from, size_t to) {
    for (size_t s = from; s < to && s < steps.size(); ++s) {
      const RandomStep& step = steps[s];
      const Point point{"step", step.touches};
      const std::vector<int>& awaited = logs[size_t(step.thing)];
      const Condition logged = [&awaited] { return !awaited.empty(); };
      int entry = name * 10 + static_cast<int>(s);
      if (step.wait == RandomStep::kUntil) toy.Hold(point, logged);
      if (step.wait == RandomStep::kGo) toy.Hold(point);
      if (step.wait == RandomStep::kBounded && toy.HoldBounded(point, logged)) {
        entry += 100;
      }
      for (size_t thing = 0; thing < logs.size(); ++thing) {
        if ((step.touches >> thing) & 1) logs[thing].push_back(entry);
      }
    }
  };
  toy.reset = [&] {
    for (std::vector<int>& log : logs) log.clear();
  };
  for (int t = 0; t < threads; ++t) {
    toy.AddThread([&, t] {
      const std::vector<RandomStep>& steps = program[static_cast<size_t>(t)];
      run(t, steps, 0, 1);
      if (t == 0 && spawns) {
        toy.Start([&] { run(9, spawned, 0, spawned.size()); });
      }
      run(t, steps, 1, steps.size());
    });
  }
  toy.check = [&](const Ordering&) {
    classes.seen.insert({logs.begin(), logs.end()});
    return Lines{};
  };
  classes.report = explorer.Explore(toy);
  return classes;
}

TEST(SearchTest, ReducedSearchRunsEveryClassOnce) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Classes all = RunRandomProgram(seed, 100);
    const Classes reduced = RunRandomProgram(seed, -1);
    ASSERT_FALSE(all.report.bound_hit);
    ASSERT_EQ(all.report.failures, Lines{});
    ASSERT_EQ(reduced.report.failures, Lines{});
    EXPECT_EQ(reduced.seen, all.seen);
    EXPECT_EQ(reduced.report.orderings - reduced.report.redundant,
              static_cast<long>(all.seen.size()))
        << reduced.report.Summary();
  }
}

TEST(SearchTest, ReportSaysHowItSearched) {
  Report report;
  report.orderings = 20;
  EXPECT_EQ(report.Summary(), "exhaustive, 20 orderings");
  report.preemption_bound = 2;
  report.bound_hit = true;
  report.redundant = 3;
  report.bounds_passed = 4;
  report.bounds_settled = 5;
  EXPECT_FALSE(report.Exhaustive());
  EXPECT_EQ(report.Summary(),
            "bounded (<= 2 preemptions), 20 orderings (3 redundant), a bound "
            "passed in 4, settled in 5");
  report.bound_hit = false;
  EXPECT_TRUE(report.Exhaustive());
}

}  // namespace
}  // namespace explorer_test
