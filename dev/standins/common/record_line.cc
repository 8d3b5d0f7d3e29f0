#include "standins/common/record_line.h"

#include <windows.h>

#include <optional>

#include "standins/common/environment.h"

namespace standins {

void RecordLine(const wchar_t* variable, const std::string& line) {
  std::optional<std::wstring> path = GetEnvironment(variable);
  if (!path || path->empty()) return;
  HANDLE file =
      CreateFileW(OpenablePath(*path).c_str(), FILE_APPEND_DATA,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
  CloseHandle(file);
}

}  // namespace standins
