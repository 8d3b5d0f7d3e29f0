#include "bridge/option_cache.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

#include "bridge/sync_point.h"

namespace brenvo {
namespace {

const char kUnsent[] = " ";

struct OptionEntry {
  std::string wanted = kUnsent;  // the cache's value: the latest asked
  std::string sent = kUnsent;    // what the engine has
};

struct OptionState {
  std::mutex mutex;
  std::condition_variable sent_more;
  std::map<std::string, OptionEntry> entries;
  // Names whose entry changed since the sender last took them, in order.
  std::vector<std::string> unsent;
  bool sending = false;
  uint64_t changes = 0;       // entry changes so far
  uint64_t sent_through = 0;  // the engine has every change up to this one
  std::string cidr_rules_text;
};

OptionState& State() {
  static OptionState state;
  return state;
}

// Called with the lock held by the one sender; returns with it held. Sends
// one round, every change made so far, the lock released around the engine
// calls. A sender sends one round only: the changes made meanwhile are their
// own callers' to send, so that no call waits on the arrival of later ones.
void SendOneRound(OptionState& state, std::unique_lock<std::mutex>& lock,
                  OptionSender send) {
  state.sending = true;
  const uint64_t through = state.changes;
  std::vector<OptionChange> round;
  for (const std::string& name : state.unsent) {
    const OptionEntry& entry = state.entries[name];
    // Back to what the engine has already: nothing to send.
    if (entry.wanted != entry.sent) round.emplace_back(name, entry.wanted);
  }
  state.unsent.clear();
  lock.unlock();
  for (const OptionChange& option : round) send(option);
  BRENVO_SYNC_POINT("options.round_sent", sync::kOptions);
  lock.lock();
  for (const OptionChange& option : round) {
    state.entries[option.first].sent = option.second;
  }
  state.sent_through = through;
  state.sending = false;
  state.sent_more.notify_all();
}

}  // namespace

void OptionCache::SendChanges(const std::vector<OptionChange>& wanted,
                              OptionSender send) {
  OptionState& state = State();
  BRENVO_SYNC_POINT("options.change", sync::kOptions);
  std::unique_lock<std::mutex> lock(state.mutex);
  for (const OptionChange& option : wanted) {
    std::string& entry = state.entries[option.first].wanted;
    if (entry == option.second) continue;
    entry = option.second;
    ++state.changes;
    if (std::find(state.unsent.begin(), state.unsent.end(), option.first) ==
        state.unsent.end()) {
      state.unsent.push_back(option.first);
    }
  }
  // Done once the engine has every change up to this call's (later ones
  // may come with them); while another call sends, wait for its round, and
  // send what is still missing when it ends.
  const uint64_t mine = state.changes;
  while (state.sent_through < mine) {
    if (!state.sending) {
      SendOneRound(state, lock, send);
    } else {
      sync::Await(BRENVO_SYNC_POINT_AT("options.await_sender", sync::kOptions),
                  lock, state.sent_more,
                  [&] { return state.sent_through >= mine || !state.sending; });
    }
  }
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

#if defined(BRENVO_TEST_HOOKS)
void OptionCache::ResetForTesting() {
  OptionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.entries.clear();
  state.unsent.clear();
  state.sending = false;
  state.changes = 0;
  state.sent_through = 0;
  state.cidr_rules_text.clear();
}

std::string OptionCache::EntryForTesting(const std::string& name) {
  OptionState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.entries[name].wanted;
}
#endif

}  // namespace brenvo
