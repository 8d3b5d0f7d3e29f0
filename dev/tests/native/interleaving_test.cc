// Every ordering of the named points of small sets of overlapping calls, run
// one by one under a scheduler that lets one thread go at a time. Steps that
// touch different shared things commute, so of two orderings that differ
// only in the order of such steps one is run (sleep sets). After each
// ordering: every call answered once, on the main thread; the state agrees
// with the engine and the shutdown leaves no mode on; "init" reaches the
// engine once; the engine ends on the cache's option values; no call is
// answered before its values are in the engine, nor made to send values of
// calls that came after its own were sent; a switch-on the exit has begun
// to shut down never reaches the engine.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/engine_init.h"
#include "bridge/engine_library.h"
#include "bridge/engine_shutdown.h"
#include "bridge/main_thread_queue.h"
#include "bridge/option_cache.h"
#include "bridge/sync_point.h"
#include "bridge/tunnel_state.h"
#include "bridge/vpn_channel.h"
#include "bridge/worker.h"
#include "platform/native_window.h"
#include "tests/native/bridge_fixture.h"

#if defined(BRENVO_SYNC_POINTS)

namespace brenvo_test {
namespace {

using flutter::EncodableValue;
using Names = std::vector<std::string>;

// What the main thread does, in order: a call, or the exit's shutdown.
struct Action {
  std::string method;  // "exit" for the shutdown
  EncodableValue arguments;
};

// The shared things the step after a point touches: for the workers' points
// the name up to the dot. The main thread's turn reads the switch state and
// delivers answers; a posted answer is checked against the engine's option
// values at that moment, so it does not commute with option steps.
std::set<std::string> Touches(const std::string& point) {
  const std::string prefix = point.substr(0, point.find('.'));
  if (point == "main.turn") return {"switch", "reply"};
  if (point == "main.deliver") return {"reply"};
  if (prefix == "reply") return {"reply", "options"};
  if (prefix == "thread") return {};  // nothing shared before its first point
  return {prefix};
}

bool Independent(const std::string& a, const std::string& b) {
  for (const std::string& thing : Touches(a)) {
    if (Touches(b).count(thing) != 0) return false;
  }
  return true;
}

// The reply queue's window: counts wake-ups, which the main thread takes.
class QueueWindow : public platform::NativeWindow {
 public:
  void Post(unsigned) override { ++wakes; }
  std::atomic<int> wakes{0};
};

struct Delivery {
  int call = 0;
  int count = 0;
  bool on_main_thread = true;
  bool success = false;
  std::string code;
};

// Records answers; the main thread runs them, so no lock is needed beyond
// the scheduler's one-thread-at-a-time.
class ExploredResult : public flutter::MethodResult<EncodableValue> {
 public:
  ExploredResult(std::vector<Delivery>* book, int call,
                 std::thread::id* main_thread)
      : book_(book), call_(call), main_thread_(main_thread) {}

 protected:
  void SuccessInternal(const EncodableValue*) override { Store(true, ""); }
  void ErrorInternal(const std::string& code, const std::string&,
                     const EncodableValue*) override {
    Store(false, code);
  }
  void NotImplementedInternal() override { Store(false, "not_implemented"); }

 private:
  void Store(bool success, const std::string& code) {
    Delivery& d = (*book_)[static_cast<size_t>(call_)];
    if (d.count++ == 0) {
      d.success = success;
      d.code = code;
    }
    if (std::this_thread::get_id() != *main_thread_) d.on_main_thread = false;
  }

  std::vector<Delivery>* book_;
  int call_;
  std::thread::id* main_thread_;
};

// One node of the search: the threads that could go, the one that went, the
// ones already tried here, and those asleep (their step commutes with
// everything run since a sibling ran it).
struct Node {
  std::vector<std::pair<int, std::string>> enabled;
  int chosen = -1;
  std::set<int> done;
  std::map<int, std::string> sleep;
  bool branch = true;  // false past a point where every thread was asleep
};

class Explorer : public brenvo::sync::Scheduler {
 public:
  Explorer(std::vector<Action> script, bool tunnel_on_first)
      : script_(std::move(script)), tunnel_on_first_(tunnel_on_first) {}

  // Runs every ordering; returns the number of orderings run, or stops at
  // the first failing one.
  long Explore() {
    brenvo::sync::Install(this);
    long runs = 0;
    for (;;) {
      ++runs;
      const bool passed = RunOnce();
      if (!passed || !Backtrack()) break;
    }
    brenvo::sync::Install(nullptr);
    brenvo::MainThreadQueue::SetTargetWindow(nullptr);
    brenvo::SetInitSettleTimeForTesting(std::chrono::seconds(5));
    return runs;
  }

  std::vector<std::string> failures;
  std::string failing_order;
  bool abandoned() const { return abandoned_; }

  // Scheduler: called by held threads.
  int ThreadStarting() override {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.emplace_back();
    slots_.back().call = current_call_;
    ++running_;
    return static_cast<int>(slots_.size()) - 1;
  }

  void Reach(int id, const char* point,
             const brenvo::sync::Condition& until) override {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[static_cast<size_t>(id)];
    slot.thread = std::this_thread::get_id();
    slot.point = point;
    slot.until = until;
    slot.parked = true;
    --running_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return slot.go || abandoned_; });
    slot.go = false;
  }

  void ThreadEnded(int id) override {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[static_cast<size_t>(id)].ended = true;
    --running_;
    changed_.notify_all();
  }

 private:
  struct Slot {
    std::thread::id thread;
    std::string point;
    brenvo::sync::Condition until;
    bool parked = false;
    bool ended = false;
    bool go = false;
    int call = -1;  // the call whose handling started it
  };

  void Reset() {
    brenvo::ResetEngineLibraryForTesting();
    brenvo::ResetTunnelStateForTesting();
    brenvo::OptionCache::ResetForTesting();
    brenvo::SetInitSettleTimeForTesting(std::chrono::nanoseconds(0));
    ClearEngineCalls();
    FakeBehaviour() = FakeEngineBehaviour();
    static int fake_module;
    brenvo::PublishEngineLibraryFrom(
        &fake_module, [](void*, const char* name) { return FakeEntry(name); });
    if (tunnel_on_first_) {  // as a finished "on" leaves it
      brenvo::SwitchState on;
      on.phase = brenvo::SwitchState::kOn;
      on.generation = 1;
      brenvo::StoreSwitchState(on);
      reinterpret_cast<brenvo::IntFn>(FakeEntry("op_tunnel_on"))();
    }
    brenvo::MainThreadQueue::SetTargetWindow(&window_);
    window_.wakes = 0;
    slots_.clear();
    book_.assign(script_.size(), Delivery());
    for (size_t i = 0; i < book_.size(); ++i) book_[i].call = int(i);
    running_ = 0;
    current_call_ = -1;
    step_ = 0;
    StepCounter() = 0;
    change_order_.clear();
    changed_in_.clear();
    runner_.clear();
    engaged_at_.clear();
    posted_with_.clear();
    exit_step_ = -1;
  }

  bool OthersEnded() const {
    for (size_t i = 1; i < slots_.size(); ++i) {
      if (!slots_[i].ended) return false;
    }
    return true;
  }

  void Deliver() {
    window_.wakes = 0;
    brenvo::MainThreadQueue::RunPending();
  }

  // The interface's side, on a held thread of its own: the main thread.
  void MainScript() {
    brenvo::sync::HoldThisThread(0);
    main_thread_ = std::this_thread::get_id();
    for (size_t i = 0; i < script_.size(); ++i) {
      brenvo::sync::Reach("main.turn");
      Deliver();
      current_call_ = static_cast<int>(i);
      if (script_[i].method == "exit") {
        brenvo::EngineShutdown();
        book_[i].count = 1;  // answers nothing
      } else {
        flutter::MethodCall<EncodableValue> call(
            script_[i].method,
            std::make_unique<EncodableValue>(script_[i].arguments));
        brenvo::VpnChannel(call, std::make_unique<ExploredResult>(
                                     &book_, int(i), &main_thread_));
      }
      current_call_ = -1;
    }
    for (;;) {
      // Answers are checked where they are posted, so they are delivered
      // once every other thread has ended.
      brenvo::sync::Reach("main.deliver", [this] { return OthersEnded(); });
      Deliver();
      if (window_.wakes.load() == 0) break;
    }
    brenvo::sync::ThreadEnds(0);
  }

  // Waits until no thread runs; false after a bound only a thread blocked
  // outside the named points reaches.
  bool AwaitQuiet(std::unique_lock<std::mutex>& lock) {
    return changed_.wait_for(lock, std::chrono::seconds(20),
                             [&] { return running_ == 0; });
  }

  std::vector<std::pair<int, std::string>> Enabled() {
    std::vector<std::pair<int, std::string>> enabled;
    for (size_t i = 0; i < slots_.size(); ++i) {
      const Slot& slot = slots_[i];
      if (slot.ended || !slot.parked) continue;
      if (slot.until && !slot.until()) continue;
      enabled.emplace_back(int(i), slot.point);
    }
    return enabled;
  }

  // The sleep set of the node after `node` ran its chosen thread.
  static std::map<int, std::string> ChildSleep(const Node& node) {
    std::string ran;
    for (const auto& [id, point] : node.enabled) {
      if (id == node.chosen) ran = point;
    }
    std::map<int, std::string> asleep;
    auto keep = [&](int id, const std::string& point) {
      if (id != node.chosen && Independent(point, ran)) asleep[id] = point;
    };
    for (const auto& [id, point] : node.sleep) keep(id, point);
    for (const auto& [id, point] : node.enabled) {
      if (node.done.count(id) != 0) keep(id, point);
    }
    return asleep;
  }

  bool RunOnce() {
    Reset();
    std::unique_lock<std::mutex> lock(mutex_);
    slots_.emplace_back();
    running_ = 1;
    std::thread main([this] { MainScript(); });
    std::string order;
    size_t depth = 0;
    for (;;) {
      if (!AwaitQuiet(lock)) {
        return Abandon(lock, main, order,
                       "a thread blocked outside the named points");
      }
      // All held threads are parked: the conditions read a still state.
      std::vector<std::pair<int, std::string>> enabled = Enabled();
      if (enabled.empty()) {
        bool all_ended = true;
        for (const Slot& slot : slots_) all_ended = all_ended && slot.ended;
        if (all_ended) break;
        return Abandon(lock, main, order, "no thread can go on (deadlock)");
      }
      if (depth == stack_.size()) {
        Node node;
        node.enabled = enabled;
        if (depth > 0) {
          node.sleep = ChildSleep(stack_[depth - 1]);
          node.branch = stack_[depth - 1].branch;
        }
        for (const auto& [id, point] : enabled) {
          if (node.sleep.count(id) == 0) {
            node.chosen = id;
            break;
          }
        }
        if (node.chosen < 0) {  // all asleep: seen already; finish it
          node.chosen = enabled.front().first;
          node.branch = false;
        }
        stack_.push_back(node);
      } else if (stack_[depth].enabled != enabled) {
        return Abandon(lock, main, order, "a replayed ordering differed");
      }
      const int chosen = stack_[depth].chosen;
      ++depth;
      Slot& slot = slots_[static_cast<size_t>(chosen)];
      order += std::to_string(chosen) + ":" + slot.point + " ";
      Note(chosen, slot);
      StepCounter() = ++step_;
      slot.parked = false;
      slot.go = true;
      ++running_;
      changed_.notify_all();
    }
    lock.unlock();
    main.join();
    Check();
    if (!failures.empty()) failing_order = order;
    return failures.empty();
  }

  // Events the checks place among the engine calls.
  // The step about to run is step_ + 1.
  void Note(int chosen, const Slot& slot) {
    const int64_t step = step_ + 1;
    runner_[step] = chosen;
    if (slot.point == "options.change") {
      change_order_.push_back(slot.call);
      changed_in_[slot.call] = step;
    }
    if (slot.point == "switch.exit" && exit_step_ < 0) exit_step_ = step;
    if (slot.point == "switch.engage") engaged_at_[chosen] = step;
    if (slot.point == "reply.post") posted_with_[slot.call] = EngineCalls();
  }

  bool Abandon(std::unique_lock<std::mutex>& lock, std::thread& main,
               const std::string& order, const std::string& why) {
    failures.push_back(why);
    failing_order = order;
    abandoned_ = true;
    changed_.notify_all();
    lock.unlock();
    main.detach();
    return false;
  }

  // Deepest node with a thread left to try takes the next; false when the
  // search is over.
  bool Backtrack() {
    while (!stack_.empty()) {
      Node& node = stack_.back();
      node.done.insert(node.chosen);
      node.chosen = -1;
      if (node.branch) {
        for (const auto& [id, point] : node.enabled) {
          if (node.done.count(id) == 0 && node.sleep.count(id) == 0) {
            node.chosen = id;
            break;
          }
        }
      }
      if (node.chosen >= 0) return true;
      stack_.pop_back();
    }
    return false;
  }

  void Fail(const std::string& what) { failures.push_back(what); }

  // The value each call carried for each option ("on": its two modes).
  std::map<std::string, std::string> OptionsOf(const Action& action) const {
    std::map<std::string, std::string> options;
    if (!std::holds_alternative<flutter::EncodableMap>(action.arguments)) {
      return options;
    }
    const auto& map = std::get<flutter::EncodableMap>(action.arguments);
    auto text = [&](const char* key) -> std::string {
      auto found = map.find(EncodableValue(key));
      return found == map.end() ? "" : std::get<std::string>(found->second);
    };
    if (action.method == "set_rules") options["DomainRules"] = text("rules");
    if (action.method == "on") {
      options["TLSMode"] = text("tlsMode");
      options["DNSMode"] = text("dnsMode");
    }
    return options;
  }

  void Check() {
    const std::vector<EngineCall> calls = EngineCalls();
    // Every call answered exactly once, on the main thread.
    for (const Delivery& d : book_) {
      const std::string name = script_[size_t(d.call)].method;
      if (d.count != 1) {
        Fail(name + " answered " + std::to_string(d.count) + " times");
      }
      if (!d.on_main_thread) Fail(name + " answered off the main thread");
    }
    // "init" reaches the engine once.
    const auto count = [&](const char* name) {
      return std::count_if(calls.begin(), calls.end(),
                           [&](const EngineCall& c) { return c.name == name; });
    };
    if (count("op_tunnel_and_proxy_loop") > 1 || count("op_tunnel_init") > 1) {
      Fail("the engine was initialised twice");
    }
    // The state says what the engine has on; the exit leaves nothing on.
    const bool exits =
        std::any_of(script_.begin(), script_.end(), [](const Action& a) {
          return a.method == "exit" || a.method == "access";
        });
    const Names left = ModesLeftOn();
    const brenvo::SwitchState state = brenvo::LoadSwitchState();
    if (state.phase != brenvo::SwitchState::kOff &&
        state.phase != brenvo::SwitchState::kOn) {
      Fail("the state did not settle");
    }
    if (left.size() > 1) Fail("both modes on");
    if (state.SaysOn() != !left.empty()) {
      Fail("the state says " + std::string(state.SaysOn() ? "on" : "off") +
           " with " + std::to_string(left.size()) + " modes on");
    }
    if (script_.back().method == "exit" && !left.empty()) {
      Fail("a mode left on after the shutdown");
    }
    // The last click wins: an "off" after every "on" leaves nothing on.
    if (!exits) {
      for (auto a = script_.rbegin(); a != script_.rend(); ++a) {
        if (a->method == "off" && !left.empty()) {
          Fail("the last \"off\" was lost");
        }
        if (a->method == "on" || a->method == "off") break;
      }
    }
    // A switch-on not on its way into the engine when a shutdown began
    // never gets there.
    for (const EngineCall& c : calls) {
      if ((c.name != "op_tunnel_on" && c.name != "op_proxy_on") ||
          exit_step_ < 0 || c.step < exit_step_) {
        continue;
      }
      auto engaged = engaged_at_.find(runner_[c.step]);
      if (engaged == engaged_at_.end() || engaged->second > exit_step_) {
        Fail("a switch-on reached the engine after the shutdown began");
      }
    }
    CheckOptions(calls);
  }

  void CheckOptions(const std::vector<EngineCall>& calls) {
    std::map<std::string, int> owner;  // value -> call
    for (size_t i = 0; i < script_.size(); ++i) {
      for (const auto& [name, value] : OptionsOf(script_[i])) {
        owner[value] = int(i);
      }
    }
    const auto changed_at = [&](int call) {
      auto at = std::find(change_order_.begin(), change_order_.end(), call);
      return at - change_order_.begin();
    };
    // The engine's last value of every option is the cache's.
    std::map<std::string, std::string> last;
    for (const EngineCall& c : calls) {
      if (c.name == "op_tunnel_option") last[c.args[0]] = c.args[1];
    }
    for (const auto& [name, value] : last) {
      if (brenvo::OptionCache::EntryForTesting(name) != value) {
        Fail("the engine's " + name + " is not the cache's");
      }
    }
    for (const Delivery& d : book_) {
      const Action& action = script_[size_t(d.call)];
      if (!d.success) continue;
      // Answered only once the engine had its values, or later ones.
      auto posted = posted_with_.find(d.call);
      if (posted == posted_with_.end()) continue;  // answered inline
      std::map<std::string, std::string> then;
      for (const EngineCall& c : posted->second) {
        if (c.name == "op_tunnel_option") then[c.args[0]] = c.args[1];
      }
      for (const auto& [name, value] : OptionsOf(action)) {
        auto had = then.find(name);
        const bool in = had != then.end() &&
                        (had->second == value ||
                         (owner.count(had->second) != 0 &&
                          changed_at(owner[had->second]) > changed_at(d.call)));
        if (!in)
          Fail(action.method + " answered before the engine had " + name);
      }
    }
    // A call's worker sends no value changed after the worker had begun
    // sending: it is not held by calls arriving after its own.
    std::map<int, int64_t> first_send;  // thread -> step
    for (const EngineCall& c : calls) {
      if (c.name != "op_tunnel_option") continue;
      auto first = first_send.emplace(runner_[c.step], c.step).first;
      auto from = owner.find(c.args[1]);
      if (from == owner.end()) continue;
      if (changed_in_.count(from->second) != 0 &&
          changed_in_[from->second] > first->second) {
        Fail("a worker sent a value changed after it began sending");
      }
    }
  }

  std::vector<Action> script_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slot> slots_;  // a parked thread keeps a reference
  int running_ = 0;
  bool abandoned_ = false;
  int current_call_ = -1;
  int64_t step_ = 0;
  std::vector<Node> stack_;
  std::vector<Delivery> book_;
  std::thread::id main_thread_;
  QueueWindow window_;
  std::vector<int> change_order_;
  std::map<int, int64_t> changed_in_;  // call -> the step it changed options
  std::map<int64_t, int> runner_;      // step -> the thread that ran it
  std::map<int, int64_t> engaged_at_;  // thread -> its step into the engine
  std::map<int, std::vector<EngineCall>> posted_with_;  // call -> engine
  int64_t exit_step_ = -1;
  bool tunnel_on_first_ = false;
};

Action On(const char* proxy, const char* modes) {
  return {"on", Map({{"useProxy", proxy},
                     {"tlsMode", std::string("tls-") + modes},
                     {"dnsMode", std::string("dns-") + modes}})};
}
Action Rules(const char* rules) {
  return {"set_rules", Map({{"rules", rules}})};
}
Action Plain(const char* method) { return {method, EncodableValue()}; }

struct Scenario {
  const char* label;
  bool tunnel_on_first;  // the tunnel is on before the calls
  std::vector<Action> script;
};

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRENVO_UNDER_TSAN 1
#endif
#endif

TEST(InterleavingTest, EveryOrderingOfOverlappingCallsKeepsThePromises) {
  std::vector<Scenario> scenarios = {
      {"two switch-ons", false, {On("", "a"), On("1", "b")}},
      {"two inits", false, {Plain("init"), Plain("init")}},
      {"two option calls", false, {Rules("r1"), Rules("r2")}},
      {"an option and a switch-on", false, {Rules("r1"), On("", "a")}},
      {"off during a switch-on", false, {On("1", "a"), Plain("off")}},
      {"on, then the exit", false, {On("", "a"), Plain("exit")}},
      {"on and access", false, {On("", "a"), Plain("access")}},
  };
#if !defined(BRENVO_UNDER_TSAN)
  // Thousands of orderings each: a minute under ThreadSanitizer, which the
  // smaller sets above already run through the same code.
  scenarios.push_back(
      {"two offs, then on", true, {Plain("off"), Plain("off"), On("1", "a")}});
  scenarios.push_back({"on, off, then the exit",
                       false,
                       {On("1", "a"), Plain("off"), Plain("exit")}});
#endif
  long total = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.label);
    // Kept when a run is abandoned: its threads may still reach it.
    auto* explorer = new Explorer(s.script, s.tunnel_on_first);
    const auto begun = std::chrono::steady_clock::now();
    const long runs = explorer->Explore();
    total += runs;
    std::fprintf(
        stderr, "[ orderings ] %-28s %6ld in %.2f s\n", s.label, runs,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun)
            .count());
    EXPECT_EQ(explorer->failures, Names{}) << explorer->failing_order;
    if (explorer->abandoned()) return;
    delete explorer;
  }
  std::printf(
      "[ orderings ] all %ld in %.2f s\n", total,
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count());
}

}  // namespace
}  // namespace brenvo_test

#endif  // BRENVO_SYNC_POINTS
