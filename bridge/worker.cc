#include "bridge/worker.h"

#include <atomic>
#include <utility>

#include "bridge/sync_point.h"
#include "platform/platform.h"

namespace brenvo {
namespace {

std::atomic<int> running_workers{0};

#if defined(BRENVO_TEST_HOOKS)
std::atomic<int> failures_to_inject{0};

bool TakeInjectedFailure() {
  int left = failures_to_inject.load();
  while (left > 0) {
    if (failures_to_inject.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}
#endif

}  // namespace

bool StartDetached(std::function<void()> work) {
#if defined(BRENVO_TEST_HOOKS)
  if (TakeInjectedFailure()) return false;
#endif
#if defined(BRENVO_SYNC_POINTS)
  // A thread started by a held thread is held from its first step.
  const int held = sync::BeforeThreadStart();
  work = [held, body = std::move(work)]() mutable {
    sync::ThreadBegins(held);
    body();
    body = nullptr;
    sync::ThreadEnds(held);
  };
#endif
  ++running_workers;
  const bool started =
      platform::StartDetachedThread([body = std::move(work)]() mutable {
        body();
        body = nullptr;  // what it owned goes before the count drops
        --running_workers;
      });
  if (!started) {
    --running_workers;
#if defined(BRENVO_SYNC_POINTS)
    sync::ThreadNotStarted(held);
#endif
  }
  return started;
}

bool StartCallWorker(const EngineReply& reply, std::function<void()> work) {
  if (StartDetached(std::move(work))) return true;
  reply->Error(kThreadStartFailedCode, kThreadStartFailedMessage);
  return false;
}

int RunningWorkers() { return running_workers.load(); }

#if defined(BRENVO_TEST_HOOKS)
void FailNextThreadStartsForTesting(int count) { failures_to_inject = count; }
#endif

}  // namespace brenvo
