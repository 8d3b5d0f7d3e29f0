// A hold point stands between every read of shared state that a decision
// rests on and the write that acts on it, so every compare-exchange can
// fail. Each point says what the step after it touches (bridge/sync_point.h);
// the explorer runs one ordering of each class of orderings that differ only
// in the order of steps touching different things, or every ordering within
// a preemption bound.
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
// ran. A crash guard's switch-off calls the off entry point of the state it
// took over, leaves no mode on, and nothing switches after it.
#include "tests/native/interleaving_program.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "bridge/crash_switch_off.h"
#include "bridge/engine_init.h"
#include "bridge/engine_library.h"
#include "bridge/engine_shutdown.h"
#include "bridge/main_thread_queue.h"
#include "bridge/option_cache.h"
#include "bridge/sync_point.h"
#include "bridge/tunnel_state.h"
#include "bridge/vpn_channel.h"
#include "platform/native_window.h"
#include "testing/bridge_state_reset.h"
#include "testing/fake_engine.h"

#if defined(BRENVO_SYNC_POINTS)

namespace brenvo_test {
namespace {

using brenvo::SwitchState;
using explorer::Event;
using explorer::Ordering;
using explorer::Pending;
using flutter::EncodableValue;
using Names = std::vector<std::string>;
namespace sync = brenvo::sync;

// The main thread's own points: its turns are the interface's timing, not
// preemptions. A turn delivers the answers queued so far and makes the next
// call, whose inline claims are points of their own.
constexpr explorer::Point kMainTurn{
    "main.turn", sync::kSwitch | sync::kReply | sync::kInit, true};
constexpr explorer::Point kMainDeliver{"main.deliver", sync::kReply, true};

// Points the main thread may wait at while it handles a call: the inline
// claims' compare-exchanges, which wait for nobody.
bool MainThreadMayPark(const std::string& point) {
  return point == "switch.change" || point == "init.claim";
}

bool IsSwitchCall(const std::string& name) {
  return name == "op_tunnel_on" || name == "op_tunnel_off" ||
         name == "op_proxy_on" || name == "op_proxy_off";
}

// The modes `events` up to step `at` leave on, counting from the set's
// start.
Names ModesOn(const std::vector<Event>& events,
              int64_t at = std::numeric_limits<int64_t>::max()) {
  int tunnel = 0, proxy = 0;
  for (const Event& e : events) {
    if (e.step > at) break;
    if (e.name == "op_tunnel_on") ++tunnel;
    if (e.name == "op_tunnel_off") --tunnel;
    if (e.name == "op_proxy_on") ++proxy;
    if (e.name == "op_proxy_off") --proxy;
  }
  Names on;
  if (tunnel > 0) on.push_back("tunnel");
  if (proxy > 0) on.push_back("proxy");
  return on;
}

// Whether thread `thread` saw a bounded wait's bound pass in the steps up to
// `at`.
bool BoundPassed(const Ordering& ordering, int thread, int64_t at) {
  for (int64_t s = 1; s <= at && s <= int64_t(ordering.steps.size()); ++s) {
    const explorer::Step& step = ordering.steps[size_t(s - 1)];
    if (step.thread == thread &&
        step.outcome == explorer::Outcome::kBoundPassed) {
      return true;
    }
  }
  return false;
}

// The last step thread `thread` ran before step `before`; 0 for none.
int64_t LastStepOf(const Ordering& ordering, int thread, int64_t before) {
  for (int64_t s = before - 1; s > 0; --s) {
    if (ordering.steps[size_t(s - 1)].thread == thread) return s;
  }
  return 0;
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

// What a posted answer rests on, taken when its worker posted it.
struct Post {
  int poster = -1;
  int64_t step = 0;  // the poster's last step before the post
};

// A shutdown's return, judged after the ordering: by whom, at which step,
// and the state then.
struct ShutdownReturn {
  int thread = -1;
  int64_t at = 0;
  SwitchState state;
};

// The bridge's hold points forward to the explorer's scheduler; the calls
// of the fake engine go into the ordering's events.
class BridgeProgram : public explorer::Program, public sync::Scheduler {
 public:
  BridgeProgram(explorer::Scheduler& scheduler, const CallSet& set)
      : scheduler_(scheduler),
        script_(set.script),
        tunnel_on_first_(set.tunnel_on_first) {}

  void Install() {
    sync::Install(this);
    ObserveEngineCalls([this](const std::string& name, const Names& args) {
      scheduler_.Record(name, args);
      if (std::this_thread::get_id() == main_thread_ && handling_) {
        main_faults_.push_back("the main thread called " + name +
                               " while handling " + Handled());
      }
    });
  }

  void Uninstall() {
    ObserveEngineCalls(nullptr);
    sync::Install(nullptr);
    brenvo::MainThreadQueue::SetTargetWindow(nullptr);
    brenvo::SetInitSettleTimeForTesting(std::chrono::seconds(5));
  }

  // sync::Scheduler: called by the bridge's held threads.
  int ThreadStarting() override {
    const int id = scheduler_.ThreadStarting();
    call_of_.resize(size_t(id) + 1, -1);
    call_of_[size_t(id)] = current_call_;
    return id;
  }

  void Reach(int id, const sync::Point& point,
             const sync::Condition& until) override {
    NoteMainThreadWait(id, point);
    scheduler_.Reach(id, {point.name, point.touches}, until);
  }

  bool ReachBounded(int id, const sync::Point& point,
                    const sync::Condition& settled) override {
    NoteMainThreadWait(id, point);
    return scheduler_.ReachBounded(id, {point.name, point.touches}, settled);
  }

  void ThreadEnded(int id) override { scheduler_.ThreadEnded(id); }

  // explorer::Program.
  void Reset() override {
    brenvo::ResetEngineLibraryForTesting();
    brenvo::ResetTunnelStateForTesting();
    brenvo::OptionCache::ResetForTesting();
    brenvo::SetInitSettleTimeForTesting(std::chrono::nanoseconds(0));
    ResetFakeEngine();
    PublishFakeEngine();
    main_thread_ = std::thread::id();
    if (tunnel_on_first_) {  // as a finished "on" leaves it
      SwitchState on;
      on.phase = SwitchState::kOn;
      on.generation = 1;
      brenvo::StoreSwitchState(on);
      reinterpret_cast<brenvo::IntFn>(FakeEntry("op_tunnel_on"))();
    }
    brenvo::MainThreadQueue::SetTargetWindow(&window_);
    window_.wakes = 0;
    book_.assign(script_.size(), Delivery());
    for (size_t i = 0; i < book_.size(); ++i) book_[i].call = int(i);
    call_of_.assign(1, -1);  // the main thread acts for the call it handles
    current_call_ = -1;
    handling_ = false;
    change_order_.clear();
    changed_in_.clear();
    posts_.clear();
    state_after_.clear();
    main_faults_.clear();
    faults_.clear();
    shutdown_returns_.clear();
    engaged_at_exit_.reset();
    claim_of_.clear();
    exiting_ = false;
    crash_from_.reset();
    crash_step_ = 0;
    crash_off_ = nullptr;
  }

  // The interface's side, on held thread 0: the main thread.
  void Main() override {
    sync::HoldThisThread(0);
    main_thread_ = std::this_thread::get_id();
    for (size_t i = 0; i < script_.size(); ++i) {
      scheduler_.Reach(0, kMainTurn);
      Deliver();
      current_call_ = static_cast<int>(i);
      const Action& action = script_[i];
      if (action.method == "exit") {
        brenvo::EngineShutdown();
        // The process ends here: judged by what the engine has on now.
        shutdown_returns_.push_back(
            {0, scheduler_.Step(), brenvo::LoadSwitchState()});
        book_[i].count = 1;  // answers nothing
      } else if (action.method == "crash") {
        // The crash guard on the faulting thread; the process ends after.
        crash_off_ = brenvo::TakeOverSwitchForCrash();
        if (crash_off_ != nullptr) crash_off_();
        book_[i].count = 1;
      } else {
        Handle(i);
      }
      current_call_ = -1;
    }
    for (;;) {
      // Answers are checked where they are posted, so they are delivered
      // once every other thread has ended.
      scheduler_.Reach(0, kMainDeliver,
                       [this] { return scheduler_.OthersEnded(0); });
      Deliver();
      if (window_.wakes.load() == 0) break;
    }
  }

  void BeforeStep(const Ordering& ordering, const std::vector<Pending>& enabled,
                  const Pending& next) override {
    const int64_t now = int64_t(ordering.steps.size());
    Observe(now);
    const int64_t step = now + 1;
    const int chosen = next.step.thread;
    const std::string& point = next.step.point;
    if (chosen == 0 && point == "switch.crash_take") {
      crash_from_ = state_after_[size_t(now)];
      crash_step_ = step;
    }
    // The main thread acts for the call it handles (only a fault makes it
    // reach these points).
    const int call = chosen == 0 ? current_call_ : call_of_[size_t(chosen)];
    if (call < 0) return;
    if (point == "options.change") {
      change_order_.push_back(call);
      changed_in_[call] = step;
    }
    if (point == "reply.post") {
      const int64_t last = LastStepOf(ordering, chosen, step);
      posts_[call] = {chosen, last};
      if (script_[size_t(call)].method == "access") {
        shutdown_returns_.push_back({chosen, last, state_after_[size_t(last)]});
      }
    }
    if (point == "switch.call_exit" && IsShutdown(chosen, call) &&
        !BoundPassed(ordering, chosen, now)) {
      // The shutdown lets every switch inside the engine return first.
      for (const Pending& other : enabled) {
        if (other.step.point == "switch.on_returned") {
          faults_.push_back("the engine was told to exit during a switch-on");
        }
        if (other.step.point == "switch.off_returned") {
          faults_.push_back("the engine was told to exit during an off");
        }
      }
    }
    if (point == "switch.call_on") CheckSwitchOnEnters(enabled, call, now);
  }

  std::vector<std::string> Check(const Ordering& ordering) override {
    const std::vector<Event>& calls = ordering.events;
    Names failures = main_faults_;
    failures.insert(failures.end(), faults_.begin(), faults_.end());
    auto fail = [&failures](const std::string& what) {
      failures.push_back(what);
    };
    for (const ShutdownReturn& r : shutdown_returns_) {
      if (ModeOnAtShutdownReturn(ordering, r)) {
        fail("a mode was on when the shutdown returned");
      }
    }
    // Every call answered exactly once, on the main thread.
    for (const Delivery& d : book_) {
      const std::string name = script_[size_t(d.call)].method;
      if (d.count != 1) {
        fail(name + " answered " + std::to_string(d.count) + " times");
      }
      if (!d.on_main_thread) fail(name + " answered off the main thread");
    }
    const bool crashes = Runs("crash");
    // An off entry point only for a mode that is on: never twice. (A crash
    // guard switches off what is being switched off too: that off may be
    // what crashed.)
    int tunnel = 0, proxy = 0;
    for (const Event& c : calls) {
      if (c.name == "op_tunnel_on") ++tunnel;
      if (c.name == "op_proxy_on") ++proxy;
      if (!crashes && ((c.name == "op_tunnel_off" && --tunnel < 0) ||
                       (c.name == "op_proxy_off" && --proxy < 0))) {
        fail("an off entry point was called with its mode off");
        break;
      }
    }
    // "init" reaches the engine once.
    const auto count = [&](const char* name) {
      return std::count_if(calls.begin(), calls.end(),
                           [&](const Event& c) { return c.name == name; });
    };
    if (count("op_tunnel_and_proxy_loop") > 1 || count("op_tunnel_init") > 1) {
      fail("the engine was initialised twice");
    }
    // The state says what the engine has on; the exit leaves nothing on.
    const bool exits = Runs("exit") || Runs("access") || crashes;
    const Names left = ModesOn(calls);
    const SwitchState state = brenvo::LoadSwitchState();
    if (left.size() > 1) fail("both modes on");
    if (crashes) {
      CheckCrash(ordering, state, fail);
    } else {
      if ((state.phase != SwitchState::kOff &&
           state.phase != SwitchState::kOn) ||
          state.exits != 0) {
        fail("the state did not settle");
      }
      if (state.SaysOn() != !left.empty()) {
        fail("the state says " + std::string(state.SaysOn() ? "on" : "off") +
             " with " + std::to_string(left.size()) + " modes on");
      }
      if (state.SaysOn() && left.size() == 1 &&
          (left[0] == "proxy") != state.proxy) {
        fail("the state's mode is not the engine's");
      }
    }
    if (script_.back().method == "exit" && !left.empty()) {
      fail("a mode left on after the shutdown");
    }
    // Only a shutdown (or a crash) cancels a switch-on; the interface's own
    // "tunnel_exit" refuses it as exiting.
    for (const Delivery& d : book_) {
      if (d.code == "tunnel_shut_down" && !exits) {
        fail("an \"on\" was answered tunnel_shut_down with no shutdown");
      }
    }
    // The last click wins: an "off" after every "on" leaves nothing on.
    if (!exits) {
      for (auto a = script_.rbegin(); a != script_.rend(); ++a) {
        if (a->method == "off" && !left.empty()) {
          fail("the last \"off\" was lost");
        }
        if (a->method == "on" || a->method == "off") break;
      }
    }
    CheckAnswerTiming(calls, fail);
    CheckOptions(ordering, fail);
    return failures;
  }

 private:
  using Fail = std::function<void(const std::string&)>;

  void NoteMainThreadWait(int id, const sync::Point& point) {
    if (id == 0 && handling_ && !MainThreadMayPark(point.name)) {
      main_faults_.push_back("the main thread waited at " +
                             std::string(point.name) + " while handling " +
                             Handled());
    }
  }

  std::string Handled() const {
    return current_call_ < 0 ? "nothing"
                             : script_[size_t(current_call_)].method;
  }

  bool Runs(const char* method) const {
    return std::any_of(
        script_.begin(), script_.end(),
        [method](const Action& a) { return a.method == method; });
  }

  void Deliver() {
    window_.wakes = 0;
    brenvo::MainThreadQueue::RunPending();
  }

  // One call of the tunnel channel, as the interface's method call.
  void Handle(size_t i) {
    flutter::MethodCall<EncodableValue> call(
        script_[i].method,
        std::make_unique<EncodableValue>(script_[i].arguments));
    const uint32_t generation = brenvo::LoadSwitchState().generation;
    handling_ = true;
    brenvo::VpnChannel(
        call, std::make_unique<ExploredResult>(&book_, int(i), &main_thread_));
    handling_ = false;
    // Nobody else ran: a new generation is the claim this call won.
    const SwitchState claimed = brenvo::LoadSwitchState();
    if (claimed.generation != generation) {
      claim_of_[int(i)] = claimed.generation;
    }
  }

  // The state after step `step` (all threads parked); where an exit began
  // (its count in the state went up), which switch-on was inside the engine
  // then.
  void Observe(int64_t step) {
    const SwitchState state = brenvo::LoadSwitchState();
    state_after_.resize(size_t(step) + 1);
    state_after_[size_t(step)] = state;
    if (state.exits > 0 && !exiting_) {
      exiting_ = true;
      engaged_at_exit_.reset();
      if (state.phase == SwitchState::kEngaged) {
        engaged_at_exit_ = state.generation;
      }
    }
    if (state.exits == 0) exiting_ = false;
  }

  // Whether thread `id`, acting for `call`, runs a shutdown: the exit's on
  // the main thread, a repeated "access"'s on its worker.
  bool IsShutdown(int id, int call) const {
    const std::string& method = script_[size_t(call)].method;
    return (id == 0 && method == "exit") || (id != 0 && method == "access");
  }

  // A switch-on enters the engine only when the engine is not told to exit,
  // unless it was inside already when the exit began, and only on its own
  // claim.
  void CheckSwitchOnEnters(const std::vector<Pending>& enabled, int call,
                           int64_t now) {
    const SwitchState state = state_after_[size_t(now)];
    bool exit_running = state.exits > 0;
    for (const Pending& other : enabled) {
      exit_running = exit_running || other.step.point == "switch.exit_returned";
    }
    if (exit_running && engaged_at_exit_ != state.generation) {
      faults_.push_back(
          "a switch-on entered the engine while it was told to exit");
    }
    // A crash guard that took the state has it now; the claim was the one
    // it found inside the engine.
    const SwitchState claim = crash_from_ ? *crash_from_ : state;
    auto own = claim_of_.find(call);
    if (own == claim_of_.end() || claim.phase != SwitchState::kEngaged ||
        claim.generation != own->second) {
      faults_.push_back(
          "a switch-on entered the engine on a claim not its own");
    }
  }

  // When a shutdown returns, nothing is on, unless its bounded wait for a
  // switch-on still inside the engine ran out.
  bool ModeOnAtShutdownReturn(const Ordering& ordering,
                              const ShutdownReturn& r) const {
    const Names left = ModesOn(ordering.events, r.at);
    // Ran out: the switch-on is still its worker's, inside the engine or
    // being switched off again.
    const bool still_inside = BoundPassed(ordering, r.thread, r.at) &&
                              (r.state.phase == SwitchState::kEngaged ||
                               r.state.phase == SwitchState::kSwitchingOff) &&
                              left.size() <= 1;
    return !left.empty() && !still_inside;
  }

  // The crash guard calls the off entry point of the state it took, in the
  // step it took it; from then on the state stays taken and no worker
  // starts a switch the guard did not see; no mode is left on.
  void CheckCrash(const Ordering& ordering, const SwitchState& end,
                  const Fail& fail) const {
    if (!crash_from_) return;  // not reached: a failure of its own
    const SwitchState& from = *crash_from_;
    const bool needs_off = from.phase == SwitchState::kEngaged ||
                           from.phase == SwitchState::kOn ||
                           from.phase == SwitchState::kSwitchingOff;
    const void* off = FakeEntry(from.proxy ? "op_proxy_off" : "op_tunnel_off");
    if (reinterpret_cast<const void*>(crash_off_) !=
        (needs_off ? off : nullptr)) {
      fail("the crash guard's off is not the one the state it took needs");
    }
    const auto same = [](const SwitchState& a, const SwitchState& b) {
      return a.phase == b.phase && a.generation == b.generation &&
             a.proxy == b.proxy && a.off_pending == b.off_pending;
    };
    SwitchState taken = end;
    if (size_t(crash_step_) < state_after_.size()) {
      taken = state_after_[size_t(crash_step_)];
    }
    bool moved = !same(taken, end);
    for (size_t s = size_t(crash_step_); s < state_after_.size(); ++s) {
      moved = moved || !same(taken, state_after_[s]);
    }
    if (moved) fail("the switch state moved after the crash guard took it");
    // The switch-on it found inside the engine may still enter, and the
    // off it found under way may still be called; nothing else.
    int ons = 0, offs = 0;
    for (const Event& e : ordering.events) {
      if (e.step <= crash_step_ || e.thread == 0 || !IsSwitchCall(e.name)) {
        continue;
      }
      (e.name.find("_on") != std::string::npos ? ons : offs) += 1;
    }
    if (ons > (from.phase == SwitchState::kEngaged ? 1 : 0) ||
        offs > (from.phase == SwitchState::kSwitchingOff ? 1 : 0)) {
      fail("a worker switched after the crash guard took the state");
    }
    if (!ModesOn(ordering.events).empty()) {
      fail("a mode left on after the crash");
    }
  }

  // No answer before the engine call it reports has returned.
  void CheckAnswerTiming(const std::vector<Event>& calls,
                         const Fail& fail) const {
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
      for (const Event& c : calls) {
        made =
            made ||
            (c.step <= post->second.step && c.thread == post->second.poster &&
             std::count(need->second.begin(), need->second.end(), c.name) != 0);
      }
      if (method == "off" && !made) {
        // It met a switch-on, whose own worker switches off: answered once
        // that switching is over.
        const SwitchState then = state_after_[size_t(post->second.step)];
        made =
            then.phase == SwitchState::kOff || then.phase == SwitchState::kOn;
      }
      if (!made) fail(method + " answered before its engine call returned");
    }
  }

  // The value each call carried for each option ("on": its two modes).
  static std::map<std::string, std::string> OptionsOf(const Action& action) {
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

  void CheckOptions(const Ordering& ordering, const Fail& fail) const {
    const std::vector<Event>& calls = ordering.events;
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
    for (const Event& c : calls) {
      if (c.name == "op_tunnel_option") last[c.args[0]] = c.args[1];
    }
    for (const std::string& name : names) {
      const std::string cached = brenvo::OptionCache::EntryForTesting(name);
      if (cached == " " && last.count(name) == 0) continue;  // never asked
      if (last.count(name) == 0 || last[name] != cached) {
        fail("the engine's " + name + " is not the cache's");
      }
    }
    for (const Delivery& d : book_) {
      const Action& action = script_[size_t(d.call)];
      if (!d.success) continue;
      // Answered only once the engine had its values, or later ones.
      auto post = posts_.find(d.call);
      if (post == posts_.end()) continue;  // answered inline
      std::map<std::string, std::string> then;
      for (const Event& c : calls) {
        if (c.name == "op_tunnel_option" && c.step <= post->second.step) {
          then[c.args[0]] = c.args[1];
        }
      }
      for (const auto& [name, value] : OptionsOf(action)) {
        auto had = then.find(name);
        const bool in =
            had != then.end() &&
            (had->second == value ||
             (owner.count(had->second) != 0 &&
              changed_at(owner.at(had->second)) > changed_at(d.call)));
        if (!in) {
          fail(action.method + " answered before the engine had " + name);
        }
      }
    }
    // A sender sends the values of its round as they were when it took
    // the round (its last step on the cache before the send), never values
    // changed after: it is not held by calls arriving after its own.
    const auto step_at = [&ordering](int64_t s) -> const explorer::Step& {
      return ordering.steps[size_t(s - 1)];
    };
    for (const Event& c : calls) {
      if (c.name != "op_tunnel_option" || c.step < 1) continue;
      auto from = owner.find(c.args[1]);
      if (from == owner.end() || changed_in_.count(from->second) == 0) {
        continue;
      }
      const int thread = step_at(c.step).thread;
      int64_t took = 0;
      for (int64_t s = c.step - 1; s > 0; --s) {
        const std::string& point = step_at(s).point;
        if (step_at(s).thread == thread && point.rfind("options.", 0) == 0 &&
            point != "options.call_option") {
          took = s;
          break;
        }
      }
      if (changed_in_.at(from->second) > took) {
        fail("a worker sent a value changed after its round began");
      }
    }
  }

  explorer::Scheduler& scheduler_;
  const std::vector<Action> script_;
  const bool tunnel_on_first_;
  std::vector<Delivery> book_;
  std::thread::id main_thread_;
  QueueWindow window_;
  std::vector<int> call_of_;  // thread -> the call whose handling started it
  int current_call_ = -1;
  bool handling_ = false;  // the main thread is inside the channel handler
  std::vector<int> change_order_;
  std::map<int, int64_t> changed_in_;     // call -> the step it changed options
  std::map<int, Post> posts_;             // call -> its worker's post
  std::vector<SwitchState> state_after_;  // step -> the state then
  Names main_faults_;  // the main thread's, noted on the main thread
  Names faults_;       // noted between steps
  std::vector<ShutdownReturn> shutdown_returns_;
  std::optional<uint32_t> engaged_at_exit_;
  std::map<int, uint32_t> claim_of_;  // "on" call -> the generation it won
  bool exiting_ = false;
  std::optional<SwitchState> crash_from_;  // what the crash guard took
  int64_t crash_step_ = 0;                 // the step it took it in
  brenvo::VoidFn crash_off_ = nullptr;     // the off entry it called
};

}  // namespace

explorer::Report ExploreCalls(const CallSet& set,
                              const explorer::Options& options) {
  explorer::Explorer explorer(options);
  auto program = std::make_unique<BridgeProgram>(explorer.scheduler(), set);
  program->Install();
  const explorer::Report report = explorer.Explore(*program);
  if (report.threads_left) {
    // Threads parked for good still reach it through the hold points.
    program.release();
  } else {
    program->Uninstall();
  }
  return report;
}

}  // namespace brenvo_test

#endif  // BRENVO_SYNC_POINTS
