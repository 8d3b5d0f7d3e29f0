#include "bridge/sync_point.h"

#if defined(BRENVO_SYNC_POINTS)

#include <atomic>

namespace brenvo {
namespace sync {
namespace {

std::atomic<Scheduler*> installed{nullptr};
thread_local int held_id = -1;

}  // namespace

void Install(Scheduler* scheduler) { installed = scheduler; }

bool Held() { return held_id >= 0 && installed.load() != nullptr; }

void HoldThisThread(int id) { held_id = id; }

void Reach(const Point& point, const Condition& until) {
  if (Held()) installed.load()->Reach(held_id, point, until);
}

bool ReachBounded(const Point& point, const Condition& settled) {
  if (!Held()) return settled();
  return installed.load()->ReachBounded(held_id, point, settled);
}

int BeforeThreadStart() {
  return Held() ? installed.load()->ThreadStarting() : -1;
}

void ThreadBegins(int id) {
  held_id = id;
  Reach({"thread.start", 0});  // nothing shared before its first point
}

void ThreadEnds(int id) {
  if (id >= 0 && installed.load() != nullptr) installed.load()->ThreadEnded(id);
  // Cleared even when no scheduler is installed, so the thread passes any later point unheld.
  held_id = -1;
}

// Runs on the parent, whose own held_id must stay as it is.
void ThreadNotStarted(int id) {
  if (id >= 0 && installed.load() != nullptr) installed.load()->ThreadEnded(id);
}

}  // namespace sync
}  // namespace brenvo

#endif
