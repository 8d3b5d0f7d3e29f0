#include "testing/explorer/scheduler.h"

#include <utility>

namespace explorer {

int Scheduler::ThreadStarting() {
  std::lock_guard<std::mutex> lock(mutex_);
  slots_.emplace_back();
  slots_.back().started_in = static_cast<int64_t>(ordering_.steps.size());
  ++running_;
  return static_cast<int>(slots_.size()) - 1;
}

void Scheduler::Reach(int id, const Point& point, const Condition& until) {
  Park(id, point, until, false);
}

bool Scheduler::ReachBounded(int id, const Point& point,
                             const Condition& settled) {
  return Park(id, point, settled, true);
}

bool Scheduler::Park(int id, const Point& point, const Condition& until,
                     bool bounded) {
  std::unique_lock<std::mutex> lock(mutex_);
  Slot& slot = slots_[static_cast<size_t>(id)];
  slot.thread = std::this_thread::get_id();
  slot.point = point;
  slot.until = until;
  slot.bounded = bounded;
  slot.parked = true;
  if (--running_ == 0) quiet_.notify_all();
  // Abandoned, nobody sets `go` again: the thread stays here for good.
  slot.go_changed.wait(lock, [&] { return slot.go; });
  slot.go = false;
  return slot.settled;
}

void Scheduler::ThreadEnded(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Slot& slot = slots_[static_cast<size_t>(id)];
  if (slot.ended) return;
  slot.ended = true;
  if (--running_ == 0) quiet_.notify_all();
}

void Scheduler::Record(std::string name, std::vector<std::string> args) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (abandoned_) return;
  Event event;
  event.step = static_cast<int64_t>(ordering_.steps.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].thread == std::this_thread::get_id() && !slots_[i].ended) {
      event.thread = static_cast<int>(i);
    }
  }
  event.name = std::move(name);
  event.args = std::move(args);
  ordering_.events.push_back(std::move(event));
}

int64_t Scheduler::Step() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int64_t>(ordering_.steps.size());
}

bool Scheduler::OthersEnded(int id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (static_cast<int>(i) != id && !slots_[i].ended) return false;
  }
  return true;
}

void Scheduler::BeginOrdering(long number) {
  std::lock_guard<std::mutex> lock(mutex_);
  slots_.clear();
  running_ = 0;
  ordering_ = Ordering();
  ordering_.number = number;
}

bool Scheduler::AwaitQuiet(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  return quiet_.wait_for(lock, limit, [&] { return running_ == 0; });
}

std::vector<Pending> Scheduler::Enabled() const {
  std::vector<size_t> parked;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].parked && !slots_[i].ended) parked.push_back(i);
    }
  }
  // Conditions run unlocked (they may ask OthersEnded); the threads that
  // could change what they read are all parked.
  std::vector<Pending> enabled;
  for (const size_t i : parked) {
    const Slot& slot = slots_[i];
    Pending next;
    next.step.thread = static_cast<int>(i);
    next.step.point = slot.point.name;
    next.step.touches = slot.point.touches;
    next.yields = slot.point.yields;
    next.started_in = slot.started_in;
    if (slot.bounded) {
      next.step.outcome =
          slot.until() ? Outcome::kSettled : Outcome::kBoundPassed;
    } else if (slot.until && !slot.until()) {
      continue;
    }
    enabled.push_back(std::move(next));
  }
  return enabled;
}

bool Scheduler::AllEnded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Slot& slot : slots_) {
    if (!slot.ended) return false;
  }
  return true;
}

void Scheduler::Run(const Pending& next) {
  std::lock_guard<std::mutex> lock(mutex_);
  Slot& slot = slots_[static_cast<size_t>(next.step.thread)];
  ordering_.steps.push_back(next.step);
  slot.settled = next.step.outcome == Outcome::kSettled;
  slot.parked = false;
  slot.go = true;
  ++running_;
  slot.go_changed.notify_one();
}

void Scheduler::Abandon() {
  std::lock_guard<std::mutex> lock(mutex_);
  abandoned_ = true;
}

}  // namespace explorer
