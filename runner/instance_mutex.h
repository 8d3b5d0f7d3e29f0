#ifndef RUNNER_INSTANCE_MUTEX_H_
#define RUNNER_INSTANCE_MUTEX_H_

#include <windows.h>

namespace brenvo {

// Creates the single-instance mutex and its global companion, both kept
// open until the process ends. False when another instance runs or is
// starting, and when the name is held by an object of another type (this
// start must not run without the mutex). An instance still starting
// (until StartUpDone) or on its way out (MarkInstanceEnding) is waited for,
// a bounded time; once one on its way out has gone, this one claims the
// mutex. A claimed mutex stays owned until StartUpDone.
bool ClaimSingleInstance();

// This instance's window exists and takes links: a start that waited for
// it meanwhile finds it running and hands its link over.
void StartUpDone();

// From the moment this instance decides to end: from now on a start waits
// for it to go instead of taking it for the running one. The mutex stays
// owned until the process ends, which wakes such a start. Main thread; once
// is enough, more calls do nothing.
void MarkInstanceEnding();

// A start that found a running instance's window: true when that instance
// is on its way out (or still starting: it owns the mutex either way), so
// that the start waits for it (ClaimSingleInstance) rather than hand its
// link to a window that is going, or that takes no links yet.
bool RunningInstanceIsEnding();

// The window of this program's running instance: a top-level window of the
// host's class (hidden ones count) whose process, another than this one,
// runs the same executable (compared by image path, ignoring case). Any
// other program may register the class name; its windows are passed over.
// Null when there is none.
HWND FindRunningInstanceWindow();

}  // namespace brenvo

#endif  // RUNNER_INSTANCE_MUTEX_H_
