#ifndef BRIDGE_SYNC_POINT_H_
#define BRIDGE_SYNC_POINT_H_

// Named points where a test can hold the bridge's threads, to run their
// steps in an order it chooses. Native test builds (BRENVO_SYNC_POINTS)
// only; the product and every Windows build compile every point away.
//
// A point's name starts with the shared thing the step after it touches
// ("switch.", "init.", "options.", "reply.", "thread."), so that a test can
// tell which steps commute.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace brenvo {
namespace sync {

using Condition = std::function<bool()>;

// What a test installs. Called only on threads it holds (see Held); each
// held thread has the number ThreadStarting gave it.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // The calling thread is about to start a thread that will be held.
  virtual int ThreadStarting() = 0;
  // Parks thread `id` at `point` until the test lets it go on; a thread
  // with a condition is let go only once the condition holds.
  virtual void Reach(int id, const char* point, const Condition& until) = 0;
  // Parks thread `id` at a bounded wait for `settled`; returns whether it
  // settled before the bound, as the test chose.
  virtual bool ReachBounded(int id, const char* point,
                            const Condition& settled) = 0;
  virtual void ThreadEnded(int id) = 0;
};

#if defined(BRENVO_SYNC_POINTS)

// Null: nothing is held.
void Install(Scheduler* scheduler);
// Whether the calling thread is held by the installed scheduler.
bool Held();
// Marks the calling thread as held thread `id` (the test's own threads;
// every thread a held thread starts is held too).
void HoldThisThread(int id);
void Reach(const char* point, const Condition& until = nullptr);
bool ReachBounded(const char* point, const Condition& settled);
// Parent side of a thread start: the new thread's number, -1 when it is
// not held. Then the child's side, and the parent's when the start failed.
int BeforeThreadStart();
void ThreadBegins(int id);
void ThreadEnds(int id);
void ThreadNotStarted(int id);

#define BRENVO_SYNC_POINT(name) ::brenvo::sync::Reach(name)
#define BRENVO_SYNC_POINT_NAME(name) name

#else

#define BRENVO_SYNC_POINT(name) ((void)0)
// A point's name handed on to a wait below: gone from the product too.
#define BRENVO_SYNC_POINT_NAME(name) nullptr

#endif

// A wait on a condition that other threads make true, which a held thread
// waits out at a named point instead. `mutex` guards what `until` reads.
template <typename Until>
void Await(const char* point, std::unique_lock<std::mutex>& lock,
           std::condition_variable& changed, Until until) {
#if defined(BRENVO_SYNC_POINTS)
  if (Held()) {
    std::mutex* mutex = lock.mutex();
    lock.unlock();
    Reach(point, [mutex, &until] {
      std::lock_guard<std::mutex> guard(*mutex);
      return until();
    });
    lock.lock();
    return;
  }
#else
  (void)point;
#endif
  changed.wait(lock, until);
}

// The same, bounded: false when `limit` passed first. For a held thread
// the test chooses "settled before the bound" or "bound passed".
template <typename Until>
bool AwaitFor(const char* point, std::unique_lock<std::mutex>& lock,
              std::condition_variable& changed, std::chrono::nanoseconds limit,
              Until until) {
#if defined(BRENVO_SYNC_POINTS)
  if (Held()) {
    std::mutex* mutex = lock.mutex();
    lock.unlock();
    const bool settled = ReachBounded(point, [mutex, &until] {
      std::lock_guard<std::mutex> guard(*mutex);
      return until();
    });
    lock.lock();
    return settled;
  }
#else
  (void)point;
#endif
  return changed.wait_for(lock, limit, until);
}

}  // namespace sync
}  // namespace brenvo

#endif  // BRIDGE_SYNC_POINT_H_
