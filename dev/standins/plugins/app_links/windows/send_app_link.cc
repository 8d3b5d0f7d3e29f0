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

// As the genuine plugin does: sent, no time-out, and nothing told back.
void SendAppLink(HWND window) {
  if (window == nullptr) return;
  std::string bytes = standins::EncodeAppLink(ArgumentsUtf8());
  COPYDATASTRUCT data{};
  data.dwData = standins::kAppLinkMagic;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.empty() ? nullptr : &bytes[0];
  SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}
