#ifndef TESTS_NATIVE_INTERLEAVING_PROGRAM_H_
#define TESTS_NATIVE_INTERLEAVING_PROGRAM_H_

// The bridge as a program for the explorer: the interface's calls made one
// after another on a held main thread, the bridge's workers held at its
// hold points, and after each ordering the promises its overlapping calls
// keep.

#include <flutter/encodable_value.h>

#include <string>
#include <vector>

#include "testing/explorer/explorer.h"

namespace brenvo_test {

// What the main thread does, in order: a call of the tunnel channel, or
// "exit" (the exit's shutdown) or "crash" (the crash guard's switch-off).
struct Action {
  std::string method;
  flutter::EncodableValue arguments;
};

struct CallSet {
  std::vector<Action> script;
  bool tunnel_on_first = false;  // the tunnel is on before the calls
};

// Runs the orderings of `set` under `options`.
explorer::Report ExploreCalls(const CallSet& set,
                              const explorer::Options& options);

}  // namespace brenvo_test

#endif  // TESTS_NATIVE_INTERLEAVING_PROGRAM_H_
