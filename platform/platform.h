#ifndef PLATFORM_PLATFORM_H_
#define PLATFORM_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The thin layer between the portable host code and the operating system. On
// Windows each function is the Win32 call the host is meant to make; the
// native build supplies POSIX equivalents so the portable parts can run under
// sanitizers.
namespace platform {

// An HWND on Windows; natively a NativeWindow*.
using WindowHandle = void*;

// Limits where this process looks for the libraries it loads, and for those
// they import, to the executable's folder and the system folder: never the
// working directory or PATH, which others may control. Called first thing by
// every program that loads the engine.
void RestrictLibrarySearch();

// Loads a library by path. On failure returns null and sets *error to the
// platform's error code.
void* LoadSharedLibrary(const std::string& path, uint32_t* error);
void* FindSymbol(void* module, const char* name);
void FreeSharedLibrary(void* module);

// The running executable's full path as UTF-8; nothing when it cannot be read
// whole (a truncated path would name some other folder).
std::optional<std::string> ExecutablePath();

// PostMessageW(target, message, 0, 0); the result is ignored.
void PostWake(WindowHandle target, unsigned message);

// UTF-8 to UTF-16 as MultiByteToWideChar(CP_UTF8, 0, ...) converts it. Natively
// each wchar_t holds one UTF-16 code unit.
std::wstring Utf8ToUtf16(const std::string& text);

// Runs `work` on a new detached thread; false when the system refuses one
// (`work` and all it owns are then released on the calling thread). On
// Windows the thread comes from the C runtime's _beginthreadex: detached
// std::threads of the MinGW runtime were seen never to start under load.
bool StartDetachedThread(std::function<void()> work);

// OutputDebugStringW; natively appended to a sink the tests read.
void WriteDebugOutput(const std::wstring& text);

}  // namespace platform

#endif  // PLATFORM_PLATFORM_H_
