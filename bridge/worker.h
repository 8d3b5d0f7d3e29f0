#ifndef BRIDGE_WORKER_H_
#define BRIDGE_WORKER_H_

#include <functional>

#include "bridge/engine_reply.h"

namespace brenvo {

// Answer of a call whose worker thread could not be started: without it the
// call would stay pending for ever.
inline constexpr const char kThreadStartFailedCode[] = "thread_start_failed";
inline constexpr const char kThreadStartFailedMessage[] =
    "Failed to start a worker thread";

// Starts a detached thread running `work`; false when the system refuses a
// thread (the work and all it owns are then released on this thread).
bool StartDetached(std::function<void()> work);

// Main thread: starts the worker of a call, answering the call at once with
// the error above when no thread can be started (and then returns false).
bool StartCallWorker(const EngineReply& reply, std::function<void()> work);

// Threads started by StartDetached whose work, with all it owned, has not
// yet been released. Tests and fuzzers wait for 0 before they judge a run.
int RunningWorkers();

#if defined(BRENVO_TEST_HOOKS)
// Native test builds only: the next `count` starts fail as the system would
// fail them.
void FailNextThreadStartsForTesting(int count);
#endif

}  // namespace brenvo

#endif  // BRIDGE_WORKER_H_
