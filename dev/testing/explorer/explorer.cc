#include "testing/explorer/explorer.h"

#include <utility>

#include "testing/explorer/search.h"

namespace explorer {

std::string Report::Summary() const {
  std::string text;
  if (preemption_bound < 0) {
    text = "exhaustive";
  } else {
    text = (bound_hit ? "bounded (<= " : "exhaustive (bound of ") +
           std::to_string(preemption_bound) +
           (bound_hit ? " preemptions)" : " preemptions not reached)");
  }
  text += ", " + std::to_string(orderings) + " orderings";
  if (redundant > 0) text += " (" + std::to_string(redundant) + " redundant)";
  if (bounds_passed > 0 || bounds_settled > 0) {
    text += ", a bound passed in " + std::to_string(bounds_passed) +
            ", settled in " + std::to_string(bounds_settled);
  }
  return text;
}

Explorer::Explorer(Options options)
    : options_(options), scheduler_(std::make_unique<Scheduler>()) {}

Explorer::~Explorer() {
  if (!main_.joinable()) return;
  // Threads parked for good still use the scheduler: it stays, reachable.
  main_.detach();
  static auto* const kept = new std::vector<std::unique_ptr<Scheduler>>();
  kept->push_back(std::move(scheduler_));
}

Report Explorer::Explore(Program& program) {
  Report report;
  report.preemption_bound = options_.preemption_bound;
  if (main_.joinable()) {
    report.failures = {"threads of an earlier exploration were left parked"};
    report.threads_left = true;
    return report;
  }
  Search search(options_.preemption_bound);
  for (long number = 1;; ++number) {
    const bool passed = RunOrdering(program, search, number, report);
    if (!passed || !search.Next()) break;
  }
  report.bound_hit = search.bound_hit();
  return report;
}

bool Explorer::RunOrdering(Program& program, Search& search, long number,
                           Report& report) {
  // The ordering begins before the reset, which belongs to it.
  scheduler_->BeginOrdering(number);
  program.Reset();
  search.Restart();
  ++report.orderings;
  const int main_id = scheduler_->ThreadStarting();
  // Not `this`: a thread left behind may end after the explorer has gone.
  Scheduler* const scheduler = scheduler_.get();
  main_ = std::thread([scheduler, &program, main_id] {
    program.Main();
    scheduler->ThreadEnded(main_id);
  });
  const Ordering& ordering = scheduler_->ordering();
  bool passed_bound = false;
  bool settled = false;
  for (;;) {
    if (!scheduler_->AwaitQuiet(options_.quiet_limit)) {
      return LeaveThreads(report, "a thread blocked outside the points");
    }
    const std::vector<Pending> enabled = scheduler_->Enabled();
    if (enabled.empty()) {
      if (scheduler_->AllEnded()) break;
      return LeaveThreads(report, "no thread can go on (deadlock)");
    }
    if (ordering.steps.size() >= options_.max_steps) {
      return LeaveThreads(
          report, "no progress: " + std::to_string(ordering.steps.size()) +
                      " steps and not at the end");
    }
    const int chosen = search.Choose(enabled);
    if (chosen < 0) {
      return LeaveThreads(report, "a replayed ordering differed");
    }
    const Pending& next = enabled[static_cast<size_t>(chosen)];
    passed_bound = passed_bound || next.step.outcome == Outcome::kBoundPassed;
    settled = settled || next.step.outcome == Outcome::kSettled;
    program.BeforeStep(ordering, enabled, next);
    scheduler_->Run(next);
  }
  main_.join();
  if (search.EndedInReplay()) {
    return Fail(report, {"a replayed ordering differed"});
  }
  if (search.redundant()) ++report.redundant;
  if (passed_bound) ++report.bounds_passed;
  if (settled) ++report.bounds_settled;
  return Fail(report, program.Check(ordering));
}

bool Explorer::Fail(Report& report, std::vector<std::string> failures) {
  if (failures.empty()) return true;
  report.failures = std::move(failures);
  report.failing_ordering = scheduler_->ordering().Print();
  return false;
}

bool Explorer::LeaveThreads(Report& report, std::string why) {
  scheduler_->Abandon();
  report.threads_left = true;
  return Fail(report, {std::move(why)});
}

}  // namespace explorer
