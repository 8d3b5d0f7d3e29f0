#include "runner/instance_mutex.h"

#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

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

}  // namespace

bool ClaimSingleInstance() {
  UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kInstanceMutexName));
  if (GetLastError() == ERROR_ALREADY_EXISTS) return false;
  if (mutex) ReleaseMutex(mutex.get());
  InstanceMutex() = std::move(mutex);
  // Nothing waits on or tests this one.
  GlobalMutex().reset(CreateMutexW(nullptr, FALSE, kGlobalMutexName));
  return true;
}

}  // namespace brenvo
