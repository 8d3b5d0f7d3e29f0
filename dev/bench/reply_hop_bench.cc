// The reply hop: from ReplySuccess on a worker to the MethodResult call on
// the main thread, against a bare mutex and condition variable hand-off
// between the same two threads. Two more samples split the hop: a task
// handed straight to the native main loop (the native stand-in for the
// window's message queue) gives the loop's share, and the bare hand-off with
// the notification sent under the lock, as that loop sends it, shows what
// that choice alone costs.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "bench/bench_host.h"
#include "bench/helper_thread.h"
#include "bench/report.h"
#include "bridge/engine_reply.h"

namespace brenvo_bench {
namespace {

constexpr std::chrono::seconds kWaitLimit{30};

double TimeReplyHop(BenchHost& host, HelperThread& helper) {
  auto slot = std::make_shared<AnswerSlot>();
  Clock::time_point sent;
  helper.Run(
      [reply = brenvo::MakeEngineReply(std::make_unique<SlotResult>(slot)),
       &sent] {
        LetMainThreadSleep();
        sent = Clock::now();
        brenvo::ReplySuccess(reply);
      });
  if (!host.Await(*slot)) std::abort();
  return NanosecondsBetween(sent, slot->at);
}

double TimeLoopAlone(BenchHost& host, HelperThread& helper) {
  auto slot = std::make_shared<AnswerSlot>();
  Clock::time_point sent;
  helper.Run([&host, slot, &sent] {
    LetMainThreadSleep();
    sent = Clock::now();
    host.loop().PostTask([slot] {
      slot->at = Clock::now();
      ++slot->count;
    });
  });
  if (!host.Await(*slot)) std::abort();
  return NanosecondsBetween(sent, slot->at);
}

// The floor's own mailbox. It outlives every sample: the helper may still be
// inside notify_one when the main thread has already woken.
struct HandOff {
  std::mutex mutex;
  std::condition_variable handed;
  bool ready = false;
  Clock::time_point sent;
};

enum class Notify { kAfterUnlock, kUnderLock };

// The hand-off is over once the receiver has released the lock, as it must
// before it acts on what it received. (After a condition-variable wait glibc
// marks the mutex contended, so that release is a system call of its own.)
double TimeBareHandOff(HelperThread& helper, HandOff& hand_off, Notify notify) {
  {
    std::lock_guard<std::mutex> lock(hand_off.mutex);
    hand_off.ready = false;
  }
  helper.Run([&hand_off, notify] {
    LetMainThreadSleep();
    hand_off.sent = Clock::now();
    std::unique_lock<std::mutex> lock(hand_off.mutex);
    hand_off.ready = true;
    if (notify == Notify::kAfterUnlock) lock.unlock();
    hand_off.handed.notify_one();
  });
  {
    std::unique_lock<std::mutex> lock(hand_off.mutex);
    if (!hand_off.handed.wait_for(lock, kWaitLimit,
                                  [&] { return hand_off.ready; })) {
      std::abort();
    }
  }
  return NanosecondsBetween(hand_off.sent, Clock::now());
}

void BM_ReplyHop(benchmark::State& state) {
  BenchHost& host = BenchHost::Get();
  HandOff hand_off;
  HelperThread helper;  // joined before hand_off goes
  Paired paired;
  Samples loop_alone;
  Samples notified_under_lock;
  for (auto _ : state) {
    double subject;
    double floor;
    if (SubjectFirst(state)) {
      subject = TimeReplyHop(host, helper);
      floor = TimeBareHandOff(helper, hand_off, Notify::kAfterUnlock);
    } else {
      floor = TimeBareHandOff(helper, hand_off, Notify::kAfterUnlock);
      subject = TimeReplyHop(host, helper);
    }
    loop_alone.Add(TimeLoopAlone(host, helper));
    notified_under_lock.Add(
        TimeBareHandOff(helper, hand_off, Notify::kUnderLock));
    paired.subject.Add(subject);
    paired.floor.Add(floor);
    state.SetIterationTime(subject * 1e-9);
  }
  ReportPaired(state, paired);
  state.counters["loop_alone_ns"] = loop_alone.Median();
  state.counters["floor_notify_under_lock_ns"] = notified_under_lock.Median();
}

BENCHMARK(BM_ReplyHop)->Iterations(3000)->UseManualTime();

}  // namespace
}  // namespace brenvo_bench
