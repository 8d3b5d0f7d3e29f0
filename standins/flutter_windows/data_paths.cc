/*
 * Finds the folder of the running program and turns data paths into full ones. A relative path is
 * joined to the folder the caller passes; others are kept.
 */
#include "standins/flutter_windows/data_paths.h"

#include <windows.h>

#include <vector>

#include "standins/common/environment.h"

namespace standin_engine {
namespace {

constexpr DWORD kMaxPathUnits = 32768;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:..." and "\..." (and so "\\server\...") are not relative.
bool IsRelative(const std::wstring& path) {
  // A second character of ':' marks a drive, so even "C:data" counts as not relative.
  if (path.size() >= 2 && path[1] == L':') return false;
  return path.empty() || !IsSeparator(path.front());
}

}  // namespace

std::optional<std::wstring> ExecutableFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return std::nullopt;
    // A length equal to the size means the path was cut off, so the buffer doubles: 260, 520 and
    // so on up to 33280, the first size at which the loop gives up.
    if (length < size) {
      std::wstring path(buffer.data(), length);
      size_t slash = path.find_last_of(L"\\/");
      if (slash == std::wstring::npos) return std::nullopt;
      return path.substr(0, slash);
    }
    if (size >= kMaxPathUnits) return std::nullopt;
    buffer.resize(static_cast<size_t>(size) * 2);
  }
}

std::wstring ResolveDataPath(const std::wstring& folder, const wchar_t* path) {
  std::wstring given = standins::OpenablePath(path);
  if (!IsRelative(given)) return given;
  return folder + L"\\" + given;
}

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // A path that cannot be queried counts as no folder.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace standin_engine
