#include "runner/instance_mutex.h"

#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "bridge/engine_shutdown.h"
#include "runner/win32_window.h"

namespace brenvo {
namespace {

// In the session's namespace: one instance per Windows session.
constexpr wchar_t kInstanceMutexName[] = L"vosk.mutex";
constexpr wchar_t kGlobalMutexName[] = L"Global\\vosk.mutex";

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
// owns it until its window takes links, and from the moment it decides to
// end until it has gone.
constexpr DWORD kEndingProbeWaitMs = 1000;

// The mutex exists: another instance runs, is starting, or is on its way
// out; it owns the mutex while starting and until it has gone. True once
// such an instance has gone; this start then owns the mutex.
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

// The image path of a process, as QueryFullProcessImageNameW gives it.
std::optional<std::wstring> ImagePath(HANDLE process) {
  for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 2) {
    std::wstring path(capacity, L'\0');
    DWORD size = capacity;
    if (QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
      path.resize(size);
      return path;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
  }
  return std::nullopt;
}

// Another process than this one, running the executable at `image`.
bool RunsImage(HWND window, const std::wstring& image) {
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  if (process_id == 0 || process_id == GetCurrentProcessId()) return false;
  UniqueHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) return false;
  const std::optional<std::wstring> path = ImagePath(process.get());
  return path && CompareStringOrdinal(path->c_str(), -1, image.c_str(), -1,
                                      TRUE) == CSTR_EQUAL;
}

}  // namespace

bool ClaimSingleInstance() {
  UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kInstanceMutexName));
  const DWORD created = GetLastError();
  // No mutex (the name is held by an object of another type, say): another
  // instance, as far as this start can tell. Never run without the mutex,
  // or every later start would run too.
  if (!mutex) return false;
  if (created == ERROR_ALREADY_EXISTS && !OutlastEndingInstance(mutex.get())) {
    return false;
  }
  // Kept owned until the window takes links (StartUpDone): a start meanwhile
  // waits for this one rather than find no window and lose its link.
  InstanceMutex() = std::move(mutex);
  // Nothing waits on or tests this one.
  GlobalMutex().reset(CreateMutexW(nullptr, FALSE, kGlobalMutexName));
  return true;
}

void StartUpDone() {
  static bool done = false;
  if (done || !InstanceMutex()) return;
  done = true;
  ReleaseMutex(InstanceMutex().get());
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
      return true;  // owned: on its way out, or still starting
  }
}

HWND FindRunningInstanceWindow() {
  const std::optional<std::wstring> image = ImagePath(GetCurrentProcess());
  if (!image) return nullptr;
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, kWindowClassName, nullptr)) !=
         nullptr) {
    if (RunsImage(window, *image)) return window;
  }
  return nullptr;
}

}  // namespace brenvo
