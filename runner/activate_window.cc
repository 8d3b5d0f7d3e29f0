/*
 * Picks a show command from the window's current placement, applies it, then raises the window and
 * asks for the foreground.
 */
#include "runner/activate_window.h"

namespace brenvo {
namespace {

int RestoreCommand(UINT show_state) {
  switch (show_state) {
    case SW_SHOWMINIMIZED:
      return SW_RESTORE;
    case SW_SHOWMAXIMIZED:
      return SW_SHOWMAXIMIZED;
    default:
      return SW_SHOWNORMAL;
  }
}

}  // namespace

void ActivateExistingWindow(HWND window) {
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement needs the length set beforehand.
  placement.length = sizeof(placement);
  GetWindowPlacement(window, &placement);
  ShowWindow(window, RestoreCommand(placement.showCmd));
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  SetForegroundWindow(window);
}

}  // namespace brenvo
