#include "runner/utils.h"

// clang-format off
#include <windows.h>  // before the other Windows headers
// clang-format on
#include <flutter_windows.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>
#include <memory>

namespace brenvo {
namespace {

// The argument array and its strings are one block, so a single LocalFree releases both.
struct LocalMemoryFree {
  void operator()(LPWSTR* memory) const { LocalFree(memory); }
};

}  // namespace

bool AttachDebugConsole() {
  if (!AllocConsole()) return false;
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0) {
    _dup2(_fileno(stdout), 1);
  }
  // Falls back onto standard output's descriptor, as output does.
  if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0) {
    _dup2(_fileno(stdout), 2);
  }
  std::ios::sync_with_stdio();
  FlutterDesktopResyncOutputStreams();
  return true;
}

std::vector<std::string> CommandLineArgumentsUtf8() {
  std::vector<std::string> arguments;
  int count = 0;
  std::unique_ptr<LPWSTR, LocalMemoryFree> argv(
      CommandLineToArgvW(GetCommandLineW(), &count));
  if (!argv) return arguments;
  // Skips the program name at index 0. An argument that fails to convert stays as an empty string.
  for (int i = 1; i < count; ++i) arguments.push_back(ToUtf8(argv.get()[i]));
  return arguments;
}

std::string ToUtf8(const wchar_t* text) {
  if (text == nullptr) return {};
  // With -1 the count includes the terminating null, hence the subtraction; a lone surrogate fails
  // with 0, leaving -1 and an empty result.
  const int needed = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
                                         -1, nullptr, 0, nullptr, nullptr) -
                     1;
  std::string utf8;
  if (needed <= 0 || static_cast<size_t>(needed) > utf8.max_size()) return {};
  utf8.resize(static_cast<size_t>(needed));
  const int converted = WideCharToMultiByte(
      CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
      utf8.data(), needed, nullptr, nullptr);
  if (converted == 0) return {};
  return utf8;
}

}  // namespace brenvo
