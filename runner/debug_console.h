#ifndef RUNNER_DEBUG_CONSOLE_H_
#define RUNNER_DEBUG_CONSOLE_H_

namespace brenvo {

// Gives the process a console of its own and routes standard output and
// error to it, the engine's included. For a run under a debugger without a
// parent console. False when no console could be made.
bool AttachDebugConsole();

}  // namespace brenvo

#endif  // RUNNER_DEBUG_CONSOLE_H_
