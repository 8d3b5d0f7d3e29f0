#ifndef TESTING_EXPLORER_SEARCH_H_
#define TESTING_EXPLORER_SEARCH_H_

// Which thread goes next, ordering after ordering. Each ordering is run
// from the start: the search replays the choices of the one before up to
// the deepest point with a thread left to try there, then goes its own way.
//
// Without a preemption bound it runs one ordering of every class of
// orderings that differ only in the order of independent steps (steps that
// share no thing): dynamic partial-order reduction with source sets and
// sleep sets (Abdulla, Aronis, Jonsson, Sagonas, "Optimal dynamic partial
// order reduction", POPL 2014, its source-DPOR). With a bound it runs every
// ordering with at most that many preemptions, unreduced: the two do not
// combine soundly.

#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "testing/explorer/ordering.h"

namespace explorer {

class Search {
 public:
  // `preemption_bound` < 0: no bound, reduced.
  explicit Search(int preemption_bound = -1);

  // The next ordering starts at its first step.
  void Restart();
  // Which of `enabled` runs next (its index); -1 when a replayed step
  // finds other threads or steps than the ordering it replays did.
  int Choose(const std::vector<Pending>& enabled);
  // After an ordering has ended: true when another one is left to run.
  bool Next();
  // The ordering ended before the step it was replayed to reach.
  bool EndedInReplay() const { return depth_ < stack_.size(); }

  // The ordering running now only repeats one run already (from some point
  // on, every thread that could go was asleep): nothing below that point
  // is searched.
  bool redundant() const { return redundant_; }
  // Some ordering had a thread that could have gone but for the bound.
  bool bound_hit() const { return bound_hit_; }

 private:
  // A point of the search: what could go, what went, what is left to try
  // (backtrack, which holds what went too), and what is asleep (tried at an
  // earlier point, and independent of every step run since).
  struct Node {
    std::vector<Pending> enabled;
    int chosen = -1;
    std::set<int> backtrack;
    std::set<int> done;
    std::map<int, Things> asleep;
    int prev_thread = -1;
    int preemptions = 0;  // taken on the way here
  };
  // A step run, and for each thread the number of its steps known to
  // happen before it (as depth + 1 of the latest).
  struct Ran {
    int thread = -1;
    Things touches = 0;
    std::vector<size_t> clock;
  };

  bool bounded() const { return bound_ >= 0; }
  Node NewNode(size_t depth, const std::vector<Pending>& enabled);
  int Cost(const Node& node, int thread) const;
  bool Allowed(const Node& node, int thread) const;
  void FindRaces(size_t depth);
  void Reverse(size_t at, size_t depth, const std::vector<size_t>& clock,
               int thread);

  int bound_;
  std::vector<Node> stack_;
  std::vector<Ran> ran_;  // the steps of the replayed and searched prefix
  size_t depth_ = 0;
  bool redundant_ = false;
  bool bound_hit_ = false;
};

}  // namespace explorer

#endif  // TESTING_EXPLORER_SEARCH_H_
