#ifndef RUNNER_INSTANCE_MUTEX_H_
#define RUNNER_INSTANCE_MUTEX_H_

namespace brenvo {

// Creates the single-instance mutex and its global companion, both kept
// open until the process ends. False when another instance runs or is
// starting. An instance on its way out (MarkInstanceEnding) is waited for,
// a bounded time; once it has gone, this one claims the mutex.
bool ClaimSingleInstance();

// From the moment this instance decides to end: from now on a start waits
// for it to go instead of taking it for the running one. The mutex stays
// owned until the process ends, which wakes such a start. Main thread; once
// is enough, more calls do nothing.
void MarkInstanceEnding();

// A start that found a running instance's window: true when that instance
// is on its way out, so that the start waits for it (ClaimSingleInstance)
// rather than hand its link to a window that is going.
bool RunningInstanceIsEnding();

}  // namespace brenvo

#endif  // RUNNER_INSTANCE_MUTEX_H_
