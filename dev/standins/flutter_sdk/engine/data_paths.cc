#include "standins/flutter_sdk/engine/data_paths.h"

#include <windows.h>

#include "platform/platform.h"
#include "standins/common/environment.h"

namespace standin_engine {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:..." and "\..." (and so "\\server\...") are not relative.
bool IsRelative(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return false;
  return path.empty() || !IsSeparator(path.front());
}

}  // namespace

std::optional<std::wstring> ExecutableFolder() {
  // The host's own reading of its path: whole or not at all.
  const std::optional<std::string> path = platform::ExecutablePath();
  if (!path) return std::nullopt;
  const std::wstring wide = platform::Utf8ToUtf16(*path);
  const size_t slash = wide.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::nullopt;
  return wide.substr(0, slash);
}

std::wstring ResolveDataPath(const std::wstring& folder, const wchar_t* path) {
  std::wstring given = standins::OpenablePath(path);
  if (!IsRelative(given)) return given;
  return folder + L"\\" + given;
}

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace standin_engine
