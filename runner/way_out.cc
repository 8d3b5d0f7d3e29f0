#include "runner/way_out.h"

#include <atomic>

namespace brenvo {
namespace {

constexpr int kUnclaimed = 0;
std::atomic<int> way_out{kUnclaimed};

}  // namespace

bool ClaimWayOut(WayOutBy by) {
  int claimed = kUnclaimed;
  if (way_out.compare_exchange_strong(claimed, static_cast<int>(by))) {
    return true;
  }
  // The main thread's is one thread's, run in turn; each console event has
  // a thread of its own.
  return by == WayOutBy::kMainThread &&
         claimed == static_cast<int>(WayOutBy::kMainThread);
}

}  // namespace brenvo
