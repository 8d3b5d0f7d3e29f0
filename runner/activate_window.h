#ifndef RUNNER_ACTIVATE_WINDOW_H_
#define RUNNER_ACTIVATE_WINDOW_H_

#include <windows.h>

namespace brenvo {

// Restores a running instance's window (hidden or minimised windows come back
// normal, maximised ones stay maximised) and brings it to the front.
void ActivateExistingWindow(HWND window);

}  // namespace brenvo

#endif  // RUNNER_ACTIVATE_WINDOW_H_
