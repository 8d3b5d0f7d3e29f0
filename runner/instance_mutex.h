#ifndef RUNNER_INSTANCE_MUTEX_H_
#define RUNNER_INSTANCE_MUTEX_H_

namespace brenvo {

// Creates the single-instance mutex and its global companion, both kept
// open until the process ends. False when another instance runs or is
// starting. An instance on its way out (MarkInstanceEnding) is waited for,
// a bounded time; once it has gone, this one claims the mutex.
bool ClaimSingleInstance();

// Once the message loop has ended: from now on a start waits for this
// instance to go instead of taking it for the running one. The mutex stays
// owned until the process ends, which wakes such a start.
void MarkInstanceEnding();

}  // namespace brenvo

#endif  // RUNNER_INSTANCE_MUTEX_H_
