// Orderings of the named points of small sets of overlapping calls, run one
// by one under a scheduler that lets one thread go at a time. A hold point
// stands between every read of shared state that a decision rests on and
// the write that acts on it, so every compare-exchange can fail.
//
// Most sets are run exhaustively up to equivalence: dynamic partial-order
// reduction (with sleep sets) runs one ordering of each class of orderings
// that differ only in the order of steps touching different shared things.
// The largest sets run every ordering with at most a few preemptions.
//
// After each ordering: every call answered once, on the main thread, and
// none before its engine call returned; the main thread never called the
// engine or waited while it handled a call; the state agrees with the
// engine; no mode is on when a shutdown returns unless its bounded wait for
// a switch-on inside the engine ran out; "init" reaches the engine once; the
// engine ends on every option value the cache holds; no call is answered
// before its values are in the engine, nor made to send values changed
// after its round began; no switch-on enters the engine while it is told to
// exit; a shutdown tells the engine to exit only once no switch is inside it,
// unless its bounded wait ran out; no off entry point is called for a mode
// that is not on; an "on" is answered "tunnel_shut_down" only when a shutdown
// ran.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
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

using brenvo::SwitchState;
using flutter::EncodableValue;
using Names = std::vector<std::string>;
using Things = std::set<std::string>;

// What the main thread does, in order: a call, or the exit's shutdown.
struct Action {
  std::string method;  // "exit" for the shutdown
  EncodableValue arguments;
};

// The shared things the step after a point reads or writes. A step that
// calls the engine, or ends an engine call, touches "engine": the checks
// read the order of engine calls.
Things Touches(const std::string& label) {
  const std::string point = label.substr(0, label.find('#'));
  const std::string prefix = point.substr(0, point.find('.'));
  if (point == "main.turn") return {"switch", "reply", "init"};
  if (point == "main.deliver" || prefix == "reply") return {"reply"};
  if (prefix == "thread") return {};  // nothing shared before its first point
  if (point == "switch.take_settling") return {"init"};
  if (point == "switch.loop_returned") return {"init", "engine"};
  // A send is part of the cache's round: it stays ordered with changes.
  if (point == "options.call_option") return {"options", "engine"};
  if (point.find(".call_") != std::string::npos) return {"engine"};
  if (point.find("_returned") != std::string::npos) {
    return {"switch", "engine"};
  }
  return {prefix};
}

bool Dependent(const Things& a, const Things& b) {
  for (const std::string& thing : a) {
    if (b.count(thing) != 0) return true;
  }
  return false;
}

// Points the main thread may wait at while it handles a call: the inline
// claims' compare-exchanges, which wait for nobody.
bool MainThreadMayPark(const std::string& point) {
  return point == "switch.change" || point == "init.claim";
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

// One node of the search: the threads that could go (with the label of
// their next step), the one that went, the ones still to try (backtrack)
// and already tried, and those asleep (their step commutes with everything
// run since a sibling ran it).
struct Node {
  std::vector<std::pair<int, std::string>> enabled;
  int chosen = -1;
  std::set<int> backtrack;
  std::set<int> done;
  std::map<int, std::string> sleep;
  bool branch = true;    // false past a point where every thread was asleep
  int prev_thread = -1;  // the thread of the step before
  int preemptions = 0;   // taken on the way here
};

// A step run: by whom, what it touched, and what it happens after (for
// each thread, the number of its steps' depths known, as depth + 1).
struct Step {
  int thread = -1;
  Things touches;
  std::vector<int> clock;
};

// What a posted answer rests on, taken when its worker posted it.
struct Post {
  std::thread::id poster;
  int64_t step = 0;  // the poster's last step before the post
};

// How a set is explored: every ordering up to equivalence, or every
// ordering with at most `preemptions` preemptions.
struct Search {
  int preemptions = -1;  // -1: exhaustive, reduced
};

class Explorer : public brenvo::sync::Scheduler {
 public:
  Explorer(std::vector<Action> script, bool tunnel_on_first, Search search)
      : script_(std::move(script)),
        tunnel_on_first_(tunnel_on_first),
        search_(search) {}

  // Runs the orderings; returns how many were run, or stops at the first
  // failing one.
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
  long bounds_passed = 0;   // orderings where a bounded wait ran out
  long bounds_settled = 0;  // orderings where one settled first

  // Scheduler: called by held threads.
  int ThreadStarting() override {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.emplace_back();
    slots_.back().call = current_call_;
    slots_.back().created_in = current_depth_;
    ++running_;
    return static_cast<int>(slots_.size()) - 1;
  }

  void Reach(int id, const char* point,
             const brenvo::sync::Condition& until) override {
    Park(id, point, until, false);
  }

  bool ReachBounded(int id, const char* point,
                    const brenvo::sync::Condition& settled) override {
    return Park(id, point, settled, true);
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
    bool bounded = false;  // a bounded wait: always enabled, two outcomes
    bool settled = false;  // the outcome the explorer chose
    bool parked = false;
    bool ended = false;
    bool go = false;
    int call = -1;        // the call whose handling started it
    int created_in = -1;  // the depth of the step that started it
    int64_t last_step = 0;
    bool bound_passed = false;
  };

  bool Park(int id, const char* point, const brenvo::sync::Condition& until,
            bool bounded) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_[static_cast<size_t>(id)];
    if (id == 0 && handling_ && !MainThreadMayPark(point)) {
      main_faults_.push_back("the main thread waited at " + std::string(point) +
                             " while handling " +
                             script_[size_t(current_call_)].method);
    }
    slot.thread = std::this_thread::get_id();
    slot.point = point;
    slot.until = until;
    slot.bounded = bounded;
    slot.parked = true;
    --running_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return slot.go || abandoned_; });
    slot.go = false;
    return slot.settled;
  }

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
      SwitchState on;
      on.phase = SwitchState::kOn;
      on.generation = 1;
      brenvo::StoreSwitchState(on);
      reinterpret_cast<brenvo::IntFn>(FakeEntry("op_tunnel_on"))();
    }
    brenvo::MainThreadQueue::SetTargetWindow(&window_);
    window_.wakes = 0;
    slots_.clear();
    steps_.clear();
    book_.assign(script_.size(), Delivery());
    for (size_t i = 0; i < book_.size(); ++i) book_[i].call = int(i);
    running_ = 0;
    current_call_ = -1;
    current_depth_ = -1;
    handling_ = false;
    step_ = 0;
    StepCounter() = 0;
    change_order_.clear();
    changed_in_.clear();
    runner_.clear();
    point_of_.clear();
    posts_.clear();
    state_after_.clear();
    main_faults_.clear();
    engaged_at_exit_.reset();
    claim_of_.clear();
    exiting_ = false;
    any_bound_passed_ = false;
    any_bound_settled_ = false;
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
        // The process ends here: judge what the engine has on now.
        JudgeShutdownReturn(slots_[0], step_, brenvo::LoadSwitchState());
        book_[i].count = 1;  // answers nothing
      } else {
        flutter::MethodCall<EncodableValue> call(
            script_[i].method,
            std::make_unique<EncodableValue>(script_[i].arguments));
        const size_t before = EngineCalls().size();
        const uint32_t generation = brenvo::LoadSwitchState().generation;
        handling_ = true;
        brenvo::VpnChannel(call, std::make_unique<ExploredResult>(
                                     &book_, int(i), &main_thread_));
        handling_ = false;
        // Nobody else ran: a new generation is the claim this call won.
        const SwitchState claimed = brenvo::LoadSwitchState();
        if (claimed.generation != generation) {
          claim_of_[int(i)] = claimed.generation;
        }
        const std::vector<EngineCall> calls = EngineCalls();
        for (size_t c = before; c < calls.size(); ++c) {
          if (calls[c].thread == main_thread_) {
            main_faults_.push_back("the main thread called " + calls[c].name +
                                   " while handling " + script_[i].method);
          }
        }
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
      if (slot.bounded) {
        // Settled, it goes on as settled; unsettled, its bound passes.
        enabled.emplace_back(
            int(i), slot.point + (slot.until() ? "#settled" : "#bound"));
        continue;
      }
      if (slot.until && !slot.until()) continue;
      enabled.emplace_back(int(i), slot.point);
    }
    return enabled;
  }

  static std::string LabelOf(const Node& node, int id) {
    for (const auto& [thread, label] : node.enabled) {
      if (thread == id) return label;
    }
    return "";
  }

  // The sleep set of the node after `node` ran its chosen thread.
  static std::map<int, std::string> ChildSleep(const Node& node) {
    const Things ran = Touches(LabelOf(node, node.chosen));
    std::map<int, std::string> asleep;
    auto keep = [&](int id, const std::string& label) {
      if (id != node.chosen && !Dependent(Touches(label), ran)) {
        asleep[id] = label;
      }
    };
    for (const auto& [id, label] : node.sleep) keep(id, label);
    for (const auto& [id, label] : node.enabled) {
      if (node.done.count(id) != 0) keep(id, label);
    }
    return asleep;
  }

  bool Bounded() const { return search_.preemptions >= 0; }

  // Whether running `id` at `node` preempts the thread that ran before:
  // it could have gone on. The main thread's turns are the interface's
  // timing, not a preemption.
  static int PreemptionCost(const Node& node, int id) {
    if (node.prev_thread < 0 || id == node.prev_thread) return 0;
    const std::string label = LabelOf(node, node.prev_thread);
    if (label.empty() || label.rfind("main.", 0) == 0) return 0;
    return 1;
  }

  bool Allowed(const Node& node, int id) const {
    return !Bounded() ||
           node.preemptions + PreemptionCost(node, id) <= search_.preemptions;
  }

  Node NewNode(size_t depth,
               const std::vector<std::pair<int, std::string>>& enabled) {
    Node node;
    node.enabled = enabled;
    if (depth > 0) {
      const Node& parent = stack_[depth - 1];
      if (!Bounded()) node.sleep = ChildSleep(parent);
      node.branch = parent.branch;
      node.prev_thread = parent.chosen;
      node.preemptions =
          parent.preemptions + PreemptionCost(parent, parent.chosen);
    }
    for (const auto& [id, label] : enabled) {
      if (node.sleep.count(id) == 0 && Allowed(node, id)) {
        node.chosen = id;
        break;
      }
    }
    if (node.chosen < 0) {  // all asleep: seen already; finish it
      node.chosen = enabled.front().first;
      node.branch = false;
    }
    if (Bounded()) {
      for (const auto& [id, label] : enabled) {
        if (Allowed(node, id)) node.backtrack.insert(id);
      }
    } else {
      node.backtrack.insert(node.chosen);
    }
    return node;
  }

  // Dynamic partial-order reduction: the step about to run at `depth` races
  // with every earlier dependent step of another thread that does not
  // happen before it; each such node must also try running this thread
  // first (or, where it could not go then, every thread that could).
  void RecordStep(size_t depth) {
    const Node& node = stack_[depth];
    Step step;
    step.thread = node.chosen;
    step.touches = Touches(LabelOf(node, node.chosen));
    step.clock.assign(slots_.size() + 1, 0);
    const Slot& slot = slots_[size_t(step.thread)];
    int before = -1;  // the step this one follows in its own thread
    for (size_t i = depth; i-- > 0;) {
      if (steps_[i].thread == step.thread) {
        before = int(i);
        break;
      }
    }
    if (before < 0) before = slot.created_in;
    if (before >= 0) {
      const std::vector<int>& known = steps_[size_t(before)].clock;
      std::copy(known.begin(), known.end(), step.clock.begin());
    }
    const std::vector<int> base = step.clock;
    for (size_t i = 0; i < depth; ++i) {
      const Step& earlier = steps_[i];
      if (earlier.thread == step.thread ||
          !Dependent(earlier.touches, step.touches)) {
        continue;
      }
      if (!Bounded() && base[size_t(earlier.thread)] < int(i) + 1) {
        Node& at = stack_[i];
        if (!LabelOf(at, step.thread).empty()) {
          at.backtrack.insert(step.thread);
        } else {
          for (const auto& [id, label] : at.enabled) at.backtrack.insert(id);
        }
      }
      for (size_t t = 0; t < earlier.clock.size(); ++t) {
        step.clock[t] = std::max(step.clock[t], earlier.clock[t]);
      }
    }
    step.clock[size_t(step.thread)] = int(depth) + 1;
    steps_.push_back(step);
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
      // All held threads are parked: the state and conditions stand still.
      Observe();
      std::vector<std::pair<int, std::string>> enabled = Enabled();
      if (enabled.empty()) {
        bool all_ended = true;
        for (const Slot& slot : slots_) all_ended = all_ended && slot.ended;
        if (all_ended) break;
        return Abandon(lock, main, order, "no thread can go on (deadlock)");
      }
      if (depth == stack_.size()) {
        stack_.push_back(NewNode(depth, enabled));
      } else if (stack_[depth].enabled != enabled) {
        return Abandon(lock, main, order, "a replayed ordering differed");
      }
      RecordStep(depth);
      const int chosen = stack_[depth].chosen;
      const std::string label = LabelOf(stack_[depth], chosen);
      current_depth_ = int(depth);
      ++depth;
      Slot& slot = slots_[static_cast<size_t>(chosen)];
      order += std::to_string(chosen) + ":" + label + " ";
      if (slot.bounded) {
        slot.settled = label.find("#settled") != std::string::npos;
        if (!slot.settled) slot.bound_passed = true;
        (slot.settled ? any_bound_settled_ : any_bound_passed_) = true;
      }
      Note(chosen, slot);
      StepCounter() = ++step_;
      slot.last_step = step_;
      slot.parked = false;
      slot.go = true;
      ++running_;
      changed_.notify_all();
    }
    lock.unlock();
    main.join();
    if (any_bound_passed_) ++bounds_passed;
    if (any_bound_settled_) ++bounds_settled;
    Check();
    if (!failures.empty()) failing_order = order;
    return failures.empty();
  }

  // The state after the step just run; where an exit began (its count in
  // the state went up), which switch-on was inside the engine then.
  void Observe() {
    const SwitchState state = brenvo::LoadSwitchState();
    state_after_[step_] = state;
    if (state.exits > 0 && !exiting_) {
      exiting_ = true;
      engaged_at_exit_.reset();
      if (state.phase == SwitchState::kEngaged) {
        engaged_at_exit_ = state.generation;
      }
    }
    if (state.exits == 0) exiting_ = false;
  }

  // Events the checks place among the engine calls. The step about to run
  // is step_ + 1.
  void Note(int chosen, const Slot& slot) {
    const int64_t step = step_ + 1;
    runner_[step] = chosen;
    point_of_[step] = slot.point;
    // The main thread acts for the call it handles (only a fault makes it
    // reach these points).
    const int call = chosen == 0 ? current_call_ : slot.call;
    if (call < 0) return;
    if (slot.point == "options.change") {
      change_order_.push_back(call);
      changed_in_[call] = step;
    }
    if (slot.point == "reply.post") {
      posts_[call] = {slot.thread, slot.last_step};
      if (script_[size_t(call)].method == "access") {
        JudgeShutdownReturn(slot, slot.last_step, state_after_[slot.last_step]);
      }
    }
    if (slot.point == "switch.call_exit" && IsShutdown(chosen, call)) {
      // The shutdown lets every switch inside the engine return first.
      for (const Slot& other : slots_) {
        if (&other == &slot || !other.parked || other.ended) continue;
        if (other.point == "switch.on_returned" && !slot.bound_passed) {
          Fail("the engine was told to exit during a switch-on");
        }
        if (other.point == "switch.off_returned" && !slot.bound_passed) {
          Fail("the engine was told to exit during an off");
        }
      }
    }
    if (slot.point == "switch.call_on") {
      // A switch-on enters the engine only when the engine is not told to
      // exit, unless it was inside already when the exit began.
      const SwitchState state = state_after_[step_];
      bool exit_running = state.exits > 0;
      for (const Slot& other : slots_) {
        exit_running = exit_running || (other.parked && !other.ended &&
                                        other.point == "switch.exit_returned");
      }
      if (exit_running && engaged_at_exit_ != state.generation) {
        Fail("a switch-on entered the engine while it was told to exit");
      }
      auto own = claim_of_.find(call);
      if (own == claim_of_.end() || state.phase != SwitchState::kEngaged ||
          state.generation != own->second) {
        Fail("a switch-on entered the engine on a claim not its own");
      }
    }
  }

  // Whether thread `id`, acting for `call`, runs a shutdown: the exit's on
  // the main thread, a repeated "access"'s on its worker.
  bool IsShutdown(int id, int call) const {
    const std::string& method = script_[size_t(call)].method;
    return (id == 0 && method == "exit") || (id != 0 && method == "access");
  }

  // When a shutdown returns, nothing is on, unless its bounded wait for a
  // switch-on still inside the engine ran out.
  void JudgeShutdownReturn(const Slot& by, int64_t at,
                           const SwitchState& state) {
    std::vector<EngineCall> calls;
    for (const EngineCall& c : EngineCalls()) {
      if (c.step <= at) calls.push_back(c);
    }
    const Names left = ModesOn(calls);
    // Ran out: the switch-on is still its worker's, inside the engine or
    // being switched off again.
    const bool still_inside = by.bound_passed &&
                              (state.phase == SwitchState::kEngaged ||
                               state.phase == SwitchState::kSwitchingOff) &&
                              left.size() <= 1;
    if (!left.empty() && !still_inside) {
      Fail("a mode was on when the shutdown returned");
    }
  }

  // The modes `calls` leave on, counting from the set's start.
  Names ModesOn(const std::vector<EngineCall>& calls) const {
    int tunnel = 0, proxy = 0;
    for (const EngineCall& c : calls) {
      if (c.name == "op_tunnel_on") ++tunnel;
      if (c.name == "op_tunnel_off") --tunnel;
      if (c.name == "op_proxy_on") ++proxy;
      if (c.name == "op_proxy_off") --proxy;
    }
    Names on;
    if (tunnel > 0) on.push_back("tunnel");
    if (proxy > 0) on.push_back("proxy");
    return on;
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
        for (const int id : node.backtrack) {
          if (node.done.count(id) == 0 && node.sleep.count(id) == 0 &&
              !LabelOf(node, id).empty()) {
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
    for (const std::string& fault : main_faults_) Fail(fault);
    // Every call answered exactly once, on the main thread.
    for (const Delivery& d : book_) {
      const std::string name = script_[size_t(d.call)].method;
      if (d.count != 1) {
        Fail(name + " answered " + std::to_string(d.count) + " times");
      }
      if (!d.on_main_thread) Fail(name + " answered off the main thread");
    }
    // An off entry point only for a mode that is on: never twice.
    int tunnel = 0, proxy = 0;
    for (const EngineCall& c : calls) {
      if (c.name == "op_tunnel_on") ++tunnel;
      if (c.name == "op_proxy_on") ++proxy;
      if ((c.name == "op_tunnel_off" && --tunnel < 0) ||
          (c.name == "op_proxy_off" && --proxy < 0)) {
        Fail("an off entry point was called with its mode off");
        break;
      }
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
    const SwitchState state = brenvo::LoadSwitchState();
    if ((state.phase != SwitchState::kOff && state.phase != SwitchState::kOn) ||
        state.exits != 0) {
      Fail("the state did not settle");
    }
    if (left.size() > 1) Fail("both modes on");
    if (state.SaysOn() != !left.empty()) {
      Fail("the state says " + std::string(state.SaysOn() ? "on" : "off") +
           " with " + std::to_string(left.size()) + " modes on");
    }
    if (state.SaysOn() && left.size() == 1 &&
        (left[0] == "proxy") != state.proxy) {
      Fail("the state's mode is not the engine's");
    }
    if (script_.back().method == "exit" && !left.empty()) {
      Fail("a mode left on after the shutdown");
    }
    // Only a shutdown cancels a switch-on; the interface's own
    // "tunnel_exit" refuses it as exiting.
    for (const Delivery& d : book_) {
      if (d.code == "tunnel_shut_down" && !exits) {
        Fail("an \"on\" was answered tunnel_shut_down with no shutdown");
      }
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
    CheckAnswerTiming(calls);
    CheckOptions(calls);
  }

  // No answer before the engine call it reports has returned.
  void CheckAnswerTiming(const std::vector<EngineCall>& calls) {
    static const std::map<std::string, Names> needs = {
        {"on", {"op_tunnel_on", "op_proxy_on"}},
        {"init", {"op_tunnel_and_proxy_loop"}},
        {"access", {"op_tunnel_exit"}},
        {"tunnel_exit", {"op_tunnel_exit"}},
        {"off", {"op_tunnel_off", "op_proxy_off"}},
    };
    for (const Delivery& d : book_) {
      const std::string& method = script_[size_t(d.call)].method;
      auto need = needs.find(method);
      auto post = posts_.find(d.call);
      if (!d.success || need == needs.end() || post == posts_.end()) continue;
      bool made = false;
      for (const EngineCall& c : calls) {
        made =
            made ||
            (c.step <= post->second.step && c.thread == post->second.poster &&
             std::count(need->second.begin(), need->second.end(), c.name) != 0);
      }
      if (method == "off" && !made) {
        // It met a switch-on, whose own worker switches off: answered once
        // that switching is over.
        const SwitchState then = state_after_[post->second.step];
        made =
            then.phase == SwitchState::kOff || then.phase == SwitchState::kOn;
      }
      if (!made) Fail(method + " answered before its engine call returned");
    }
  }

  void CheckOptions(const std::vector<EngineCall>& calls) {
    std::map<std::string, int> owner;  // value -> call
    std::set<std::string> names;
    for (size_t i = 0; i < script_.size(); ++i) {
      for (const auto& [name, value] : OptionsOf(script_[i])) {
        owner[value] = int(i);
        names.insert(name);
      }
    }
    const auto changed_at = [&](int call) {
      auto at = std::find(change_order_.begin(), change_order_.end(), call);
      return at - change_order_.begin();
    };
    // The engine ends on every value the cache holds, sent or not.
    std::map<std::string, std::string> last;
    for (const EngineCall& c : calls) {
      if (c.name == "op_tunnel_option") last[c.args[0]] = c.args[1];
    }
    for (const std::string& name : names) {
      const std::string cached = brenvo::OptionCache::EntryForTesting(name);
      if (cached == " " && last.count(name) == 0) continue;  // never asked
      if (last.count(name) == 0 || last[name] != cached) {
        Fail("the engine's " + name + " is not the cache's");
      }
    }
    for (const Delivery& d : book_) {
      const Action& action = script_[size_t(d.call)];
      if (!d.success) continue;
      // Answered only once the engine had its values, or later ones.
      auto post = posts_.find(d.call);
      if (post == posts_.end()) continue;  // answered inline
      std::map<std::string, std::string> then;
      for (const EngineCall& c : calls) {
        if (c.name == "op_tunnel_option" && c.step <= post->second.step) {
          then[c.args[0]] = c.args[1];
        }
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
    // A sender sends the values of its round as they were when it took
    // the round (its last step on the cache before the send), never values
    // changed after: it is not held by calls arriving after its own.
    for (const EngineCall& c : calls) {
      if (c.name != "op_tunnel_option") continue;
      auto from = owner.find(c.args[1]);
      if (from == owner.end() || changed_in_.count(from->second) == 0) {
        continue;
      }
      const int thread = runner_[c.step];
      int64_t took = 0;
      for (int64_t s = c.step - 1; s > 0; --s) {
        const std::string& point = point_of_[s];
        if (runner_[s] == thread && point.rfind("options.", 0) == 0 &&
            point != "options.call_option") {
          took = s;
          break;
        }
      }
      if (changed_in_[from->second] > took) {
        Fail("a worker sent a value changed after its round began");
      }
    }
  }

  std::vector<Action> script_;
  bool tunnel_on_first_ = false;
  Search search_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slot> slots_;  // a parked thread keeps a reference
  int running_ = 0;
  bool abandoned_ = false;
  int current_call_ = -1;
  int current_depth_ = -1;
  bool handling_ = false;  // the main thread is inside the channel handler
  int64_t step_ = 0;
  std::vector<Node> stack_;
  std::vector<Step> steps_;
  std::vector<Delivery> book_;
  std::thread::id main_thread_;
  QueueWindow window_;
  std::vector<int> change_order_;
  std::map<int, int64_t> changed_in_;  // call -> the step it changed options
  std::map<int64_t, int> runner_;      // step -> the thread that ran it
  std::map<int64_t, std::string> point_of_;     // step -> the point it left
  std::map<int, Post> posts_;                   // call -> its worker's post
  std::map<int64_t, SwitchState> state_after_;  // step -> the state then
  std::vector<std::string> main_faults_;
  std::optional<uint32_t> engaged_at_exit_;
  std::map<int, uint32_t> claim_of_;  // "on" call -> the generation it won
  bool exiting_ = false;
  bool any_bound_passed_ = false;
  bool any_bound_settled_ = false;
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
  Search search;
};

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRENVO_UNDER_TSAN 1
#endif
#endif

TEST(InterleavingTest, EveryOrderingOfOverlappingCallsKeepsThePromises) {
  const Search all;
  const Search two{2};
  const Search three{3};
#if defined(BRENVO_UNDER_TSAN)
  const Search exit_set = two;  // a minute's orderings under the sanitizer
#else
  const Search exit_set = all;
#endif
  std::vector<Scenario> scenarios = {
      {"two switch-ons", false, {On("", "a"), On("1", "b")}, all},
      {"two inits", false, {Plain("init"), Plain("init")}, all},
      {"two option calls", false, {Rules("r1"), Rules("r2")}, all},
      {"an option and a switch-on", false, {Rules("r1"), On("", "a")}, all},
      {"off during a switch-on", false, {On("1", "a"), Plain("off")}, all},
      {"on, then the exit", false, {On("", "a"), Plain("exit")}, exit_set},
      {"off, then the exit", true, {Plain("off"), Plain("exit")}, all},
      {"on and access", false, {On("", "a"), Plain("access")}, three},
      {"access, then on", true, {Plain("access"), On("", "a")}, all},
      {"on and tunnel_exit", false, {On("", "a"), Plain("tunnel_exit")}, all},
      {"init with on", false, {Plain("init"), On("", "a")}, all},
      {"a claim after a cancel",
       false,
       {On("", "a"), Plain("exit"), On("1", "b")},
       three},
  };
#if !defined(BRENVO_UNDER_TSAN)
  // Thousands of orderings each: minutes under ThreadSanitizer, which the
  // smaller sets above already run through the same code.
  scenarios.push_back({"three option calls",
                       false,
                       {Rules("r1"), Rules("r2"), Rules("r3")},
                       all});
  scenarios.push_back({"two offs, then on",
                       true,
                       {Plain("off"), Plain("off"), On("1", "a")},
                       two});
  scenarios.push_back({"on, off, then the exit",
                       false,
                       {On("1", "a"), Plain("off"), Plain("exit")},
                       two});
  scenarios.push_back({"on, access, on",
                       false,
                       {On("", "a"), Plain("access"), On("1", "b")},
                       two});
#endif
  long total = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.label);
    // Kept when a run is abandoned: its threads may still reach it.
    auto* explorer = new Explorer(s.script, s.tunnel_on_first, s.search);
    const auto begun = std::chrono::steady_clock::now();
    const long runs = explorer->Explore();
    total += runs;
    char search[32];
    if (s.search.preemptions < 0) {
      std::snprintf(search, sizeof search, "exhaustive");
    } else {
      std::snprintf(search, sizeof search, "<= %d preemptions",
                    s.search.preemptions);
    }
    std::fprintf(
        stderr,
        "[ orderings ] %-26s %-17s %6ld in %6.2f s (bound passed in %ld, "
        "settled in %ld)\n",
        s.label, search, runs,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begun)
            .count(),
        explorer->bounds_passed, explorer->bounds_settled);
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
