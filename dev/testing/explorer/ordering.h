#ifndef TESTING_EXPLORER_ORDERING_H_
#define TESTING_EXPLORER_ORDERING_H_

// What the explorer and the program it runs talk about: the points where
// threads park, the steps between them, and the record of one ordering.

#include <cstdint>
#include <string>
#include <vector>

namespace explorer {

// The shared things a step reads or writes, one bit each; the program under
// test gives the bits their meaning. Two steps are dependent (their order
// can matter) exactly when they share a thing.
using Things = std::uint64_t;

// A place where a held thread parks; the step after it (up to the thread's
// next point) touches `touches`. A condition the thread waits on there
// reads only what `touches` names, so that the steps that can make it true
// are dependent with it.
struct Point {
  const char* name;
  Things touches;
  // Switching from a thread parked here to another is the program's own
  // turn-taking (its main loop), not a preemption.
  bool yields = false;
};

// How the explorer let a thread go: a plain step, or a bounded wait that
// settled before its bound or saw it pass.
enum class Outcome { kGo, kSettled, kBoundPassed };

// A step: the thread that ran it and the point it left.
struct Step {
  int thread = -1;
  std::string point;
  Things touches = 0;
  Outcome outcome = Outcome::kGo;

  // "point", "point#settled" or "point#bound".
  std::string Label() const;
  bool operator==(const Step& other) const;
};

// A step a parked thread can run now.
struct Pending {
  Step step;
  bool yields = false;
  // The step during which the thread was started (0: before the first).
  int64_t started_in = 0;

  bool operator==(const Pending& other) const;
};

// Something a held thread did that the checks read (an engine call, say),
// stamped by the explorer with the step it happened in.
struct Event {
  int64_t step = 0;  // 0: while the ordering was being set up
  int thread = -1;   // the held thread that recorded it; -1: another thread
  std::string name;
  std::vector<std::string> args;
};

// One ordering as it ran. Only the explorer writes it: an ordering starts
// (number, no steps, no events, step 0) before the program's reset runs,
// so everything the reset records belongs to it, at step 0.
struct Ordering {
  long number = 0;          // 1 for an exploration's first
  std::vector<Step> steps;  // steps[s - 1] is step s
  std::vector<Event> events;

  // "thread:label" for every step, in order, space-separated.
  std::string Print() const;
};

}  // namespace explorer

#endif  // TESTING_EXPLORER_ORDERING_H_
