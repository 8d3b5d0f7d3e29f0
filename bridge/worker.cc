#include "bridge/worker.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

namespace brenvo {
namespace {

std::atomic<int> failures_to_inject{0};
std::atomic<int> running_workers{0};

bool TakeInjectedFailure() {
  int left = failures_to_inject.load();
  while (left > 0) {
    if (failures_to_inject.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

}  // namespace

bool StartDetached(std::function<void()> work) {
  ++running_workers;
  try {
    if (TakeInjectedFailure()) {
      throw std::system_error(
          std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    std::thread([work = std::move(work)]() mutable {
      work();
      work = nullptr;  // what it owned goes before the count drops
      --running_workers;
    }).detach();
    return true;
  } catch (const std::system_error&) {
    --running_workers;
    return false;
  }
}

bool StartCallWorker(const EngineReply& reply, std::function<void()> work) {
  if (StartDetached(std::move(work))) return true;
  reply->Error(kThreadStartFailedCode, kThreadStartFailedMessage);
  return false;
}

int RunningWorkers() { return running_workers.load(); }

void FailNextThreadStartsForTesting(int count) { failures_to_inject = count; }

}  // namespace brenvo
