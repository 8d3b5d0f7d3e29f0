#ifndef BRIDGE_OPTION_CACHE_H_
#define BRIDGE_OPTION_CACHE_H_

#include <string>
#include <utility>
#include <vector>

namespace brenvo {

// An option to hand to the engine: (name, value).
using OptionChange = std::pair<std::string, std::string>;

// The value last sent for each engine option (a single space before the
// first send, so that even an empty first value is sent) and the stored CIDR
// rules. Overlapping workers read and write it, so one lock guards the whole;
// it is never held while the engine is called.
class OptionCache {
 public:
  // For each (name, value) in order: when the value differs from the entry,
  // stores it and keeps the pair. Returns the pairs to send, in order.
  static std::vector<OptionChange> TakeChanges(
      const std::vector<OptionChange>& wanted);

  static void SetCidrRulesText(std::string text);
  static std::string CidrRulesText();

  // Tests only.
  static void ResetForTesting();
  static std::string EntryForTesting(const std::string& name);
};

}  // namespace brenvo

#endif  // BRIDGE_OPTION_CACHE_H_
