#include <process.h>
#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

// Longest path Windows hands out (\\?\ paths included).
constexpr DWORD kMaxPathUnits = 32768;

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0,
                                   nullptr, nullptr);
  if (needed <= 0) return {};
  std::string out(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), needed,
                      nullptr, nullptr);
  return out;
}

}  // namespace

// The process runs elevated: a library planted in the working directory or
// a folder on PATH would run with its rights. The engine and what it imports
// ship beside the executable.
void RestrictLibrarySearch() {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                           LOAD_LIBRARY_SEARCH_SYSTEM32);
}

void* LoadSharedLibrary(const std::string& path, uint32_t* error) {
  HMODULE module = LoadLibraryW(Utf8ToUtf16(path).c_str());
  *error = module == nullptr ? GetLastError() : 0;
  return reinterpret_cast<void*>(module);
}

void* FindSymbol(void* module, const char* name) {
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(module), name));
}

void FreeSharedLibrary(void* module) {
  FreeLibrary(static_cast<HMODULE>(module));
}

// Read through the wide function with a growing buffer: a fixed buffer
// silently truncates a long install path, and the ANSI code page cannot
// spell every folder name.
std::optional<std::string> ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return std::nullopt;
    if (length < size) return WideToUtf8(std::wstring(buffer.data(), length));
    if (size >= kMaxPathUnits) return std::nullopt;
    buffer.resize(static_cast<size_t>(size) * 2);
  }
}

void PostWake(WindowHandle target, unsigned message) {
  PostMessageW(static_cast<HWND>(target), message, 0, 0);
}

std::wstring Utf8ToUtf16(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring out(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), needed);
  return out;
}

void WriteDebugOutput(const std::wstring& text) {
  OutputDebugStringW(text.c_str());
}

namespace {

unsigned __stdcall RunThreadWork(void* argument) {
  std::unique_ptr<std::function<void()>> work(
      static_cast<std::function<void()>*>(argument));
  (*work)();
  return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  const uintptr_t thread =
      _beginthreadex(nullptr, 0, &RunThreadWork, owned.get(), 0, nullptr);
  if (thread == 0) return false;
  owned.release();  // the thread owns it now
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

}  // namespace platform
