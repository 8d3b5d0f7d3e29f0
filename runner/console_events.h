#ifndef RUNNER_CONSOLE_EVENTS_H_
#define RUNNER_CONSOLE_EVENTS_H_

#include <windows.h>

namespace brenvo {

// Once the host has a console (its parent's, or its own under a debugger):
// its events take the host's ways, not the default handler's ExitProcess.
void TakeConsoleEvents();

// The handler. Ctrl+C and Ctrl+Break are ignored: the host is a window
// program, they must not end it. The console's close runs the tunnel's
// shutdown, in the few seconds the system gives, and ends the process;
// when the main thread is on its way out already, it waits for that to end
// the process instead. Any other event is left to the system.
BOOL WINAPI OnConsoleEvent(DWORD event);

}  // namespace brenvo

#endif  // RUNNER_CONSOLE_EVENTS_H_
