#ifndef BRIDGE_SYNC_POINT_H_
#define BRIDGE_SYNC_POINT_H_

// Named points where a test can hold the bridge's threads, to run their
// steps in an order it chooses. Native test builds (BRENVO_SYNC_POINTS)
// only; the product and every Windows build compile every point away.
//
// Each point says which shared things the step after it (up to the
// thread's next point) reads or writes, so that a test can tell which
// steps commute: two steps whose things differ run in either order alike.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace brenvo {
namespace sync {

using Condition = std::function<bool()>;

// The shared things, one bit each. A step that calls the engine, or ends an
// engine call, touches kEngine: tests read the order of engine calls.
enum Thing : uint32_t {
  kSwitch = 1u << 0,   // the switching state
  kInit = 1u << 1,     // the init claim and the settling deadline
  kOptions = 1u << 2,  // the option cache
  kReply = 1u << 3,    // the main-thread reply queue
  kEngine = 1u << 4,   // the engine's calls
};

struct Point {
  const char* name;
  uint32_t touches;  // Things
};

// What a test installs. Called only on threads it holds (see Held); each
// held thread has the number ThreadStarting gave it.
class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // The calling thread is about to start a thread that will be held.
  virtual int ThreadStarting() = 0;
  // Parks thread `id` at `point` until the test lets it go on; a thread
  // with a condition is let go only once the condition holds.
  virtual void Reach(int id, const Point& point, const Condition& until) = 0;
  // Parks thread `id` at a bounded wait for `settled`; returns whether it
  // settled before the bound, as the test chose.
  virtual bool ReachBounded(int id, const Point& point,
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
void Reach(const Point& point, const Condition& until = nullptr);
bool ReachBounded(const Point& point, const Condition& settled);
// Parent side of a thread start: the new thread's number, -1 when it is
// not held. Then the child's side, and the parent's when the start failed.
int BeforeThreadStart();
void ThreadBegins(int id);
void ThreadEnds(int id);
void ThreadNotStarted(int id);

// A point named `name` before a step touching `touches` (Things).
#define BRENVO_SYNC_POINT(name, touches) \
  ::brenvo::sync::Reach(::brenvo::sync::Point{name, touches})
// The same point handed on to a wait below.
#define BRENVO_SYNC_POINT_AT(name, touches) \
  ::brenvo::sync::Point { name, touches }

#else

#define BRENVO_SYNC_POINT(name, touches) ((void)0)
// Gone from the product too: neither name nor things.
#define BRENVO_SYNC_POINT_AT(name, touches) \
  ::brenvo::sync::Point { nullptr, 0 }

#endif

// A wait on a condition that other threads make true, which a held thread
// waits out at a named point instead. `mutex` guards what `until` reads.
template <typename Until>
void Await(const Point& point, std::unique_lock<std::mutex>& lock,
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
bool AwaitFor(const Point& point, std::unique_lock<std::mutex>& lock,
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
