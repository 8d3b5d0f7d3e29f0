#include "bridge/option_cache.h"

#include <map>
#include <mutex>

namespace brenvo {
namespace {

const char kUnsent[] = " ";

struct OptionState {
  std::mutex mutex;
  std::map<std::string, std::string> entries;
  std::string cidr_rules_text;
};

OptionState& State() {
  static OptionState state;
  return state;
}

std::string& Entry(OptionState& state, const std::string& name) {
  return state.entries.try_emplace(name, kUnsent).first->second;
}

}  // namespace

std::vector<OptionChange> OptionCache::TakeChanges(
    const std::vector<OptionChange>& wanted) {
  std::vector<OptionChange> changes;
  OptionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  for (const OptionChange& option : wanted) {
    std::string& entry = Entry(state, option.first);
    if (entry == option.second) continue;
    entry = option.second;
    changes.push_back(option);
  }
  return changes;
}

void OptionCache::SetCidrRulesText(std::string text) {
  OptionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.cidr_rules_text = std::move(text);
}

std::string OptionCache::CidrRulesText() {
  OptionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.cidr_rules_text;
}

void OptionCache::ResetForTesting() {
  OptionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.entries.clear();
  state.cidr_rules_text.clear();
}

std::string OptionCache::EntryForTesting(const std::string& name) {
  OptionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return Entry(state, name);
}

}  // namespace brenvo
