// SendAppLink of the stand-in app-links plugin: a second start hands its
// arguments to the running instance (format:
// standins/common/app_link_format.h).

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "app_links/app_links_plugin_c_api.h"
#include "standins/common/app_link_format.h"
#include "standins/common/environment.h"

namespace {

// A window busy for longer than this (or hung) does not get the link.
constexpr UINT kSendTimeoutMs = 10000;

std::vector<std::string> ArgumentsUtf8() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(standins::ToUtf8(argv[i]));
  LocalFree(argv);
  return args;
}

}  // namespace

bool SendAppLink(HWND window) {
  if (window == nullptr) return false;
  std::string bytes = standins::EncodeAppLink(ArgumentsUtf8());
  COPYDATASTRUCT data{};
  data.dwData = standins::kAppLinkMagic;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.empty() ? nullptr : &bytes[0];
  DWORD_PTR taken = 0;
  LRESULT sent = SendMessageTimeoutW(
      window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
      SMTO_BLOCK | SMTO_ABORTIFHUNG, kSendTimeoutMs, &taken);
  return sent != 0 && taken == TRUE;
}
