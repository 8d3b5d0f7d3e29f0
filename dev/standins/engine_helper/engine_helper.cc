// engine-helper.dll: a library that a variant of the demo engine imports, as
// real engines import helpers shipped beside them. It says where the system
// found it, so that a test can tell which folders were searched.

#include "standins/engine_helper/engine_helper.h"

#include <windows.h>

#include <string>
#include <vector>

#include "standins/common/environment.h"

namespace {

HMODULE self = nullptr;

// Longest path Windows hands out (\\?\ paths included).
constexpr DWORD kMaxPathUnits = 32768;

std::string OwnPath() {
  std::vector<wchar_t> buffer(kMaxPathUnits);
  const DWORD length = GetModuleFileNameW(self, buffer.data(), kMaxPathUnits);
  if (length == 0 || length >= kMaxPathUnits) return std::string();
  return standins::ToUtf8(std::wstring(buffer.data(), length));
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

const char* engine_helper_location() {
  static const std::string location = OwnPath();
  return location.c_str();
}
