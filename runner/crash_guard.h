#ifndef RUNNER_CRASH_GUARD_H_
#define RUNNER_CRASH_GUARD_H_

namespace brenvo {

// The last chance to leave no tunnel or proxy behind when the process
// crashes: an unhandled exception, std::terminate, SIGABRT (abort()) or a
// CRT invalid parameter first switches off the mode that was on, from a
// thread of its own and for a few seconds at most, then goes on exactly as
// it would have without the guard (the next filter or handler, Windows Error
// Reporting, the same exit code). Runs once per process; a crash inside it
// goes on at once. Installed first thing in wWinMain, before the engine or
// any plugin is loaded.
void InstallCrashGuard();

}  // namespace brenvo

#endif  // RUNNER_CRASH_GUARD_H_
