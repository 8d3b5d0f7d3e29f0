#ifndef RUNNER_WAY_OUT_H_
#define RUNNER_WAY_OUT_H_

namespace brenvo {

// Who takes the process's way out: the main thread (a close, a quit, the end
// of the session) or the console's close, on a thread of the system's. One
// of them, decided once: the two never run the tunnel's shutdown at once,
// and neither ends the process under the other's shutdown.
enum class WayOutBy : int { kMainThread = 1, kConsoleClose = 2 };

// True when the way out is `by`'s: claimed now, or, for the main thread, by
// it before (the end of the session's shutdown, then the loop's end). False
// when another has it; that one ends the process (AwaitProcessEnd).
bool ClaimWayOut(WayOutBy by);

}  // namespace brenvo

#endif  // RUNNER_WAY_OUT_H_
