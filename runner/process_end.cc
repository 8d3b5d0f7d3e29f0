#include "runner/process_end.h"

#include <windows.h>

#include <cstdio>

namespace brenvo {

void EndProcess() {
  // Nothing after this flushes: the runtime's own end does not run.
  std::fflush(nullptr);
  // Not ExitProcess: it waits for the loader lock, which a library still in
  // its DllMain holds for as long as that takes, and it runs every library's
  // detach code after ending the other threads, which hangs for good on a
  // lock one of them held. Ending the own process returns nothing.
  TerminateProcess(GetCurrentProcess(), 0);
  AwaitProcessEnd();
}

void AwaitProcessEnd() {
  for (;;) Sleep(INFINITE);
}

}  // namespace brenvo
