#include "runner/crash_guard.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "bridge/crash_switch_off.h"

// MSVC's library without exceptions (_HAS_EXCEPTIONS=0, the Flutter
// template's setting) makes std::set_terminate register nothing; there
// std::terminate reaches the guard through abort() alone.
#if defined(_MSC_VER) && !_HAS_EXCEPTIONS
#define BRENVO_TERMINATE_HANDLER 0
#else
#define BRENVO_TERMINATE_HANDLER 1
#endif

namespace brenvo {
namespace {

// How long a crash waits for the off entry point: the faulting thread may
// hold the engine's locks, and a guard that hangs is worse than none.
constexpr DWORD kOffWaitMs = 3000;
// A crash on another thread meanwhile waits this long for the guard.
constexpr DWORD kGuardWaitMs = kOffWaitMs + 1000;

enum GuardPhase : int { kUnused, kRunning, kDone };
std::atomic<int> guard_phase{kUnused};
// The threads that run the guard's step: a crash on one of them is a crash
// inside the guard.
std::atomic<DWORD> guard_thread{0};
std::atomic<DWORD> off_thread{0};
std::atomic<VoidFn> off_entry{nullptr};

// What each handler replaced, set once at install.
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> previous_filter{nullptr};
#if BRENVO_TERMINATE_HANDLER
std::terminate_handler previous_terminate = nullptr;
#endif
using SignalHandler = void (*)(int);
SignalHandler previous_abort_handler = SIG_DFL;
_invalid_parameter_handler previous_invalid_parameter = nullptr;

DWORD WINAPI CallOffEntry(void*) {
  off_thread.store(GetCurrentThreadId());
  off_entry.load()();
  return 0;
}

bool InsideGuard() {
  const DWORD self = GetCurrentThreadId();
  return self == guard_thread.load() || self == off_thread.load();
}

// A crash on another thread while the guard runs must not end the process
// under its off call; bounded, so that it cannot hang either.
void AwaitGuard() {
  const ULONGLONG until = GetTickCount64() + kGuardWaitMs;
  while (guard_phase.load() == kRunning && GetTickCount64() < until) {
    Sleep(10);
  }
}

// The one step every handler runs before the crash goes on: once per
// process, and only what is safe after a crash (no lock, no allocation, no
// COM).
void SwitchOffBeforeTheCrash() {
  int expected = kUnused;
  if (!guard_phase.compare_exchange_strong(expected, kRunning)) {
    if (expected == kRunning && !InsideGuard()) AwaitGuard();
    return;
  }
  guard_thread.store(GetCurrentThreadId());
  if (const VoidFn off = TakeOverSwitchForCrash()) {
    off_entry.store(off);
    // Its start may block on the loader's lock if the faulting thread holds
    // it; the bounded wait covers that too.
    HANDLE thread = CreateThread(nullptr, 0, CallOffEntry, nullptr, 0, nullptr);
    if (thread != nullptr) {
      WaitForSingleObject(thread, kOffWaitMs);
      CloseHandle(thread);
    }
  }
  guard_phase.store(kDone);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  SwitchOffBeforeTheCrash();
  const LPTOP_LEVEL_EXCEPTION_FILTER next = previous_filter.load();
  return next != nullptr ? next(exception) : EXCEPTION_CONTINUE_SEARCH;
}

#if BRENVO_TERMINATE_HANDLER
// Where the runtime keeps terminate handlers per thread, a terminate on
// another thread still reaches the guard, through abort() and SIGABRT.
[[noreturn]] void OnTerminate() {
  SwitchOffBeforeTheCrash();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}
#endif

// abort() raises SIGABRT only while a handler is set. Without one before
// this, abort() is called again with the default back in place, so that the
// process ends as abort() ends it (a direct raise included).
void OnAbortSignal(int signal_number) {
  SwitchOffBeforeTheCrash();
  const SignalHandler previous = previous_abort_handler;
  std::signal(SIGABRT, previous);
  if (previous == SIG_IGN) return;
  if (previous != SIG_DFL) {
    previous(signal_number);
    return;
  }
  std::abort();
}

void OnInvalidParameter(const wchar_t* expression, const wchar_t* function,
                        const wchar_t* file, unsigned int line,
                        uintptr_t reserved) {
  SwitchOffBeforeTheCrash();
  if (previous_invalid_parameter != nullptr) {
    previous_invalid_parameter(expression, function, file, line, reserved);
    return;
  }
  // What the CRT does without a handler: a fail-fast report and the end.
#if defined(_MSC_VER)
  _invoke_watson(expression, function, file, line, reserved);
#else
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = STATUS_INVALID_CRUNTIME_PARAMETER;
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  RaiseFailFastException(&record, nullptr, 0);
#endif
}

}  // namespace

void InstallCrashGuard() {
#if BRENVO_TERMINATE_HANDLER
  previous_terminate = std::set_terminate(OnTerminate);
#endif
  previous_abort_handler = std::signal(SIGABRT, OnAbortSignal);
  if (previous_abort_handler == SIG_ERR) previous_abort_handler = SIG_DFL;
  previous_invalid_parameter =
      _set_invalid_parameter_handler(OnInvalidParameter);
  previous_filter.store(SetUnhandledExceptionFilter(OnUnhandledException));
}

}  // namespace brenvo
