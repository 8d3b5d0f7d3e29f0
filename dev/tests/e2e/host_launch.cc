// host-launch.exe PROGRAM [ARG...]: starts PROGRAM with arguments that a
// Unix command line cannot carry into Wine, such as a lone UTF-16
// surrogate. Each "\uXXXX" in an argument becomes that UTF-16 code unit.
// Waits for the program and exits with its exit code (255 when it cannot be
// started).

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring Unescape(const wchar_t* text) {
  std::wstring out;
  for (const wchar_t* p = text; *p != L'\0'; ++p) {
    if (p[0] == L'\\' && p[1] == L'u' && std::wcslen(p) >= 6) {
      out.push_back(static_cast<wchar_t>(
          std::wcstoul(std::wstring(p + 2, 4).c_str(), nullptr, 16)));
      p += 5;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

// Quoted for CommandLineToArgvW; the tests pass no quotes or backslashes
// before quotes.
std::wstring Quoted(const std::wstring& argument) {
  return L"\"" + argument + L"\"";
}

struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != nullptr) CloseHandle(handle);
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 255;
  std::wstring command_line = Quoted(argv[1]);
  for (int i = 2; i < argc; ++i)
    command_line += L" " + Quoted(Unescape(argv[i]));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return 255;
  }
  HandleCloser process_handle{process.hProcess};
  HandleCloser thread_handle{process.hThread};
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 255;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
