#include "standins/app_op/system.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

#include <memory>
#include <type_traits>

#include "platform/platform.h"

namespace app_op {

#if defined(_WIN32)

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle =
    std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

std::string WideToUtf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                       static_cast<int>(wide.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                      &text[0], size, nullptr, nullptr);
  return text;
}

}  // namespace

std::optional<std::string> ReadEnv(const std::string& name) {
  const std::wstring wide_name = platform::Utf8ToUtf16(name);
  std::wstring value;
  // The value may change between the size query and the read; retry until
  // it fits.
  DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  while (needed > 0) {
    value.resize(needed);
    const DWORD written =
        GetEnvironmentVariableW(wide_name.c_str(), &value[0], needed);
    if (written < needed) {
      value.resize(written);
      break;
    }
    needed = written;
  }
  if (value.empty()) return std::nullopt;
  return WideToUtf8(value);
}

void ClearEnv(const std::string& name) {
  SetEnvironmentVariableW(platform::Utf8ToUtf16(name).c_str(), nullptr);
}

bool FileExists(const std::string& utf8_path) {
  return GetFileAttributesW(platform::Utf8ToUtf16(utf8_path).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

bool AppendToFile(const std::string& utf8_path, const std::string& bytes) {
  // Append-only access makes every write land at the current end of file.
  UniqueHandle file(
      CreateFileW(platform::Utf8ToUtf16(utf8_path).c_str(), FILE_APPEND_DATA,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    return false;
  }
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                   &written, nullptr) &&
         written == bytes.size();
}

#else

namespace {

struct FileDescriptor {
  explicit FileDescriptor(int value) : fd(value) {}
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int fd;
};

}  // namespace

std::optional<std::string> ReadEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

void ClearEnv(const std::string& name) { unsetenv(name.c_str()); }

bool FileExists(const std::string& utf8_path) {
  return access(utf8_path.c_str(), F_OK) == 0;
}

bool AppendToFile(const std::string& utf8_path, const std::string& bytes) {
  FileDescriptor file(
      open(utf8_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  if (file.fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

#endif

}  // namespace app_op
