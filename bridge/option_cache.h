#ifndef BRIDGE_OPTION_CACHE_H_
#define BRIDGE_OPTION_CACHE_H_

#include <string>
#include <utility>
#include <vector>

namespace brenvo {

// An option to hand to the engine: (name, value).
using OptionChange = std::pair<std::string, std::string>;

// Hands one option to the engine.
using OptionSender = void (*)(const OptionChange& option);

// The latest value asked for each engine option (a single space before the
// first, so that even an empty first value is sent) and the stored CIDR
// rules. Overlapping workers read and write it; one lock guards the whole,
// and it is never held while the engine is called.
//
// Only one thread sends at a time: the last value the engine receives for
// an option is then always the entry. A sender sends every change made up
// to its start in one round and returns; a call that finds a send in flight
// waits for that round, and sends what is still missing itself. A call
// returns once its changes (or later values) are in the engine, so that its
// answer still means "the engine has it", and never waits for changes that
// came after its own.
class OptionCache {
 public:
  // For each (name, value) in order: when the value differs from the entry,
  // the entry takes it. Returns once the engine has been sent every entry
  // changed so far, in the order the entries changed (an entry changed
  // again before its send goes once, with its latest value).
  static void SendChanges(const std::vector<OptionChange>& wanted,
                          OptionSender send);

  static void SetCidrRulesText(std::string text);
  static std::string CidrRulesText();

#if defined(BRENVO_TEST_HOOKS)
  // Native test builds only: back to a fresh process's cache, and the
  // latest value asked for an option.
  static void ResetForTesting();
  static std::string EntryForTesting(const std::string& name);
#endif
};

}  // namespace brenvo

#endif  // BRIDGE_OPTION_CACHE_H_
