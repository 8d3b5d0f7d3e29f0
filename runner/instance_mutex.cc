#include "runner/instance_mutex.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <type_traits>
#include <utility>

#include "bridge/engine_shutdown.h"
#include "runner/window_identity.h"

namespace brenvo {
namespace {

struct HandleClose {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle =
    std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleClose>;

// Held for the rest of the process: the mutexes exist exactly as long as
// this instance.
UniqueHandle& InstanceMutex() {
  static UniqueHandle mutex;
  return mutex;
}
UniqueHandle& GlobalMutex() {
  static UniqueHandle mutex;
  return mutex;
}

// At least an instance's longest way out: its shutdown's wait for a switch
// inside the engine, then as long again for the engine's off and exit and
// the window's going.
constexpr DWORD kEndingInstanceWaitMs =
    2 * std::chrono::duration_cast<std::chrono::milliseconds>(kExitSwitchWait)
            .count();
// A start owns the mutex only for a moment while it looks.
constexpr DWORD kStartLooksWaitMs = 30000;
// Another start may own the mutex for a moment while it looks; an instance
// on its way out owns it until it has gone.
constexpr DWORD kEndingProbeWaitMs = 1000;

// The mutex exists: another instance runs, is starting, or is on its way
// out, when it owns the mutex until it has gone. True once such an instance
// has gone; this start then owns the mutex.
bool OutlastEndingInstance(HANDLE mutex) {
  if (mutex == nullptr) return false;
  switch (WaitForSingleObject(mutex, kEndingInstanceWaitMs)) {
    case WAIT_ABANDONED:
      return true;  // its owner ended
    case WAIT_OBJECT_0:
      // Nobody owned it: the other instance runs or is starting.
      ReleaseMutex(mutex);
      return false;
    default:
      return false;  // still on its way out, or the wait failed
  }
}

}  // namespace

bool ClaimSingleInstance() {
  UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kInstanceMutexName));
  if (GetLastError() == ERROR_ALREADY_EXISTS &&
      !OutlastEndingInstance(mutex.get())) {
    return false;
  }
  if (mutex) ReleaseMutex(mutex.get());
  InstanceMutex() = std::move(mutex);
  // Nothing waits on or tests this one.
  GlobalMutex().reset(CreateMutexW(nullptr, FALSE, kGlobalMutexName));
  return true;
}

void MarkInstanceEnding() {
  static bool marked = false;
  if (marked || !InstanceMutex()) return;
  marked = true;
  // A start may own it for a moment while it looks; never released.
  WaitForSingleObject(InstanceMutex().get(), kStartLooksWaitMs);
}

bool RunningInstanceIsEnding() {
  UniqueHandle mutex(
      OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kInstanceMutexName));
  if (!mutex) return false;
  switch (WaitForSingleObject(mutex.get(), kEndingProbeWaitMs)) {
    case WAIT_OBJECT_0:
      // Nobody owned it: the instance runs.
      ReleaseMutex(mutex.get());
      return false;
    case WAIT_ABANDONED:
      // Its owner ended while this start looked.
      ReleaseMutex(mutex.get());
      return true;
    default:
      return true;  // owned: on its way out
  }
}

}  // namespace brenvo
