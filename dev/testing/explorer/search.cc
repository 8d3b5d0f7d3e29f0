#include "testing/explorer/search.h"

#include <algorithm>

namespace explorer {
namespace {

const Pending* Find(const std::vector<Pending>& enabled, int thread) {
  for (const Pending& pending : enabled) {
    if (pending.step.thread == thread) return &pending;
  }
  return nullptr;
}

size_t At(const std::vector<size_t>& clock, int thread) {
  const size_t index = static_cast<size_t>(thread);
  return index < clock.size() ? clock[index] : 0;
}

void Join(std::vector<size_t>& clock, const std::vector<size_t>& other) {
  if (clock.size() < other.size()) clock.resize(other.size(), 0);
  for (size_t t = 0; t < other.size(); ++t) {
    clock[t] = std::max(clock[t], other[t]);
  }
}

bool Dependent(Things a, Things b) { return (a & b) != 0; }

}  // namespace

Search::Search(int preemption_bound) : bound_(preemption_bound) {}

void Search::Restart() {
  depth_ = 0;
  redundant_ = false;
}

int Search::Choose(const std::vector<Pending>& enabled) {
  const size_t depth = depth_++;
  if (redundant_) return 0;
  if (depth < stack_.size()) {
    if (stack_[depth].enabled != enabled) return -1;
  } else {
    stack_.push_back(NewNode(depth, enabled));
    if (stack_.back().chosen < 0) {  // every thread asleep
      stack_.pop_back();
      redundant_ = true;
      return 0;
    }
  }
  if (!bounded() && depth == ran_.size()) FindRaces(depth);
  const Pending* chosen = Find(enabled, stack_[depth].chosen);
  return static_cast<int>(chosen - enabled.data());
}

bool Search::Next() {
  while (!stack_.empty()) {
    Node& node = stack_.back();
    node.done.insert(node.chosen);
    node.chosen = -1;
    for (const int thread : node.backtrack) {
      if (node.done.count(thread) == 0 && node.asleep.count(thread) == 0) {
        node.chosen = thread;
        break;
      }
    }
    if (node.chosen >= 0) {
      ran_.resize(std::min(ran_.size(), stack_.size() - 1));
      return true;
    }
    stack_.pop_back();
  }
  return false;
}

Search::Node Search::NewNode(size_t depth,
                             const std::vector<Pending>& enabled) {
  Node node;
  node.enabled = enabled;
  if (depth > 0) {
    const Node& parent = stack_[depth - 1];
    node.prev_thread = parent.chosen;
    node.preemptions = parent.preemptions + Cost(parent, parent.chosen);
    if (!bounded()) {
      // Asleep here: what was asleep or tried at the parent, unless the
      // parent's step is dependent with it.
      const Things ran = Find(parent.enabled, parent.chosen)->step.touches;
      auto keep = [&](int thread, Things touches) {
        if (thread != parent.chosen && !Dependent(touches, ran)) {
          node.asleep[thread] = touches;
        }
      };
      for (const auto& [thread, touches] : parent.asleep) {
        keep(thread, touches);
      }
      for (const int thread : parent.done) {
        keep(thread, Find(parent.enabled, thread)->step.touches);
      }
    }
  }
  for (const Pending& pending : enabled) {
    const int thread = pending.step.thread;
    if (node.asleep.count(thread) != 0) continue;
    if (!Allowed(node, thread)) {
      bound_hit_ = true;
      continue;
    }
    if (node.chosen < 0) node.chosen = thread;
    // Bounded, every ordering is run: every thread the bound allows.
    if (bounded() || node.chosen == thread) node.backtrack.insert(thread);
  }
  return node;
}

// Running `thread` at `node` preempts the thread that ran the step before
// when that one could have gone on, unless it parked where it yields.
int Search::Cost(const Node& node, int thread) const {
  if (node.prev_thread < 0 || thread == node.prev_thread) return 0;
  const Pending* prev = Find(node.enabled, node.prev_thread);
  return prev == nullptr || prev->yields ? 0 : 1;
}

bool Search::Allowed(const Node& node, int thread) const {
  return !bounded() || node.preemptions + Cost(node, thread) <= bound_;
}

// The step about to run at `depth` races with each earlier step of another
// thread that it is dependent with and that happens before it only
// directly (through no other step): for each, the search must also run an
// ordering where this step goes first.
void Search::FindRaces(size_t depth) {
  const Node& node = stack_[depth];
  const Pending& next = *Find(node.enabled, node.chosen);
  const int thread = node.chosen;
  // What happens before it in its own thread: its thread's last step, or
  // the step that started the thread.
  std::vector<size_t> clock;
  bool found = false;
  for (size_t i = depth; i-- > 0 && !found;) {
    if (ran_[i].thread == thread) {
      clock = ran_[i].clock;
      found = true;
    }
  }
  if (!found && next.started_in > 0) {
    clock = ran_[static_cast<size_t>(next.started_in - 1)].clock;
  }
  // From the latest step back, so that `clock` already holds every later
  // dependent step when an earlier one is looked at.
  for (size_t i = depth; i-- > 0;) {
    const Ran& earlier = ran_[i];
    if (earlier.thread == thread ||
        !Dependent(earlier.touches, next.step.touches)) {
      continue;
    }
    if (At(clock, earlier.thread) <= i) Reverse(i, depth, clock, thread);
    Join(clock, earlier.clock);
  }
  if (clock.size() <= static_cast<size_t>(thread)) {
    clock.resize(static_cast<size_t>(thread) + 1, 0);
  }
  clock[static_cast<size_t>(thread)] = depth + 1;
  ran_.push_back({thread, next.step.touches, std::move(clock)});
}

// Makes the node at `at` try a thread that starts the steps after it which
// do not happen after its step, followed by the racing step at `depth`
// (that thread's step can go first there), unless one such thread is tried
// or asleep there already.
void Search::Reverse(size_t at, size_t depth, const std::vector<size_t>& clock,
                     int thread) {
  Node& node = stack_[at];
  const int raced = ran_[at].thread;
  std::vector<size_t> between;  // the steps after `at` not after it
  for (size_t j = at + 1; j < depth; ++j) {
    if (At(ran_[j].clock, raced) <= at) between.push_back(j);
  }
  // A step starts them when none of them happens before it.
  auto starts = [&](const std::vector<size_t>& its_clock, size_t before) {
    for (size_t k = 0; k < before; ++k) {
      if (At(its_clock, ran_[between[k]].thread) > between[k]) return false;
    }
    return true;
  };
  std::vector<int> initials;
  std::set<int> seen;
  for (size_t k = 0; k < between.size(); ++k) {
    const int by = ran_[between[k]].thread;
    if (!seen.insert(by).second) continue;
    if (starts(ran_[between[k]].clock, k)) initials.push_back(by);
  }
  if (seen.count(thread) == 0 && starts(clock, between.size())) {
    initials.push_back(thread);
  }
  // The racing thread first, where it is one of them.
  std::stable_partition(initials.begin(), initials.end(),
                        [&](int initial) { return initial == thread; });
  for (const int initial : initials) {
    if (node.backtrack.count(initial) != 0 || node.asleep.count(initial) != 0) {
      return;
    }
  }
  for (const int initial : initials) {
    if (Find(node.enabled, initial) != nullptr) {
      node.backtrack.insert(initial);
      return;
    }
  }
  // None could go there (waiting on a condition, or not started yet):
  // every thread that could.
  for (const Pending& pending : node.enabled) {
    node.backtrack.insert(pending.step.thread);
  }
}

}  // namespace explorer
