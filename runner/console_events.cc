#include "runner/console_events.h"

#include "bridge/engine_shutdown.h"
#include "runner/process_end.h"
#include "runner/way_out.h"

namespace brenvo {

void TakeConsoleEvents() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;
    case CTRL_CLOSE_EVENT:
      // Returning would let the system end the process at once.
      if (!ClaimWayOut(WayOutBy::kConsoleClose)) AwaitProcessEnd();
      EngineShutdown();
      EndProcess();
    default:
      // The end of the session comes as WM_ENDSESSION to the window.
      return FALSE;
  }
}

}  // namespace brenvo
