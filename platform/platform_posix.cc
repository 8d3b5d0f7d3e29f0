/*
 * Backs the portable host code with POSIX calls: the dynamic linker for libraries, procfs for the
 * executable's path and standard threads for detached work. Wake messages go straight to the
 * NativeWindow behind the handle. Debug text gathers in one process-wide string under a lock until
 * it is taken. Text conversion is done by hand and touches no shared state.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/native_window.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Windows' codes for the two ways a load fails, so messages read alike.
constexpr uint32_t kModuleNotFound = 126;
constexpr uint32_t kBadImage = 193;

std::mutex& DebugMutex() {
  static std::mutex mutex;
  return mutex;
}

// Takes no lock itself: hold DebugMutex for as long as the returned reference is used.
std::wstring& DebugSink() {
  static std::wstring sink;
  return sink;
}

}  // namespace

// The dynamic linker never looks in the working directory on its own.
void RestrictLibrarySearch() {}

void* LoadSharedLibrary(const std::string& path, uint32_t* error) {
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // The code depends only on whether the file exists: one that is there but fails to load, say for
  // a missing dependency, gives 193, not 126.
  if (module == nullptr) {
    *error = access(path.c_str(), F_OK) == 0 ? kBadImage : kModuleNotFound;
  } else {
    *error = 0;
  }
  return module;
}

void* FindSymbol(void* module, const char* name) { return dlsym(module, name); }

void FreeSharedLibrary(void* module) { dlclose(module); }

std::optional<std::string> ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path silently, so a completely filled buffer counts as truncated.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
    return std::nullopt;
  }
  return std::string(buffer.data(), static_cast<size_t>(length));
}

void PostWake(WindowHandle target, unsigned message) {
  static_cast<NativeWindow*>(target)->Post(message);
}

// Decodes like MultiByteToWideChar with no flags: each invalid sequence
// becomes U+FFFD.
std::wstring Utf8ToUtf16(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    // Stays 0 for bytes that cannot start a sequence: 0x80 to 0xC1 and 0xF5 to 0xFF.
    size_t length = 0;
    char32_t point = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      length = 1, point = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, point = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, point = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, point = lead & 0x07u, minimum = 0x10000;
    }
    // Counts the lead and the continuation bytes accepted so far; an invalid sequence skips just
    // these. E2 82 41 gives one U+FFFD, then "A".
    size_t taken = 1;
    bool valid = length != 0;
    for (size_t k = 1; valid && k < length; ++k) {
      if (i + k >= size || (bytes[i + k] & 0xC0u) != 0x80u) {
        valid = false;
        break;
      }
      point = (point << 6) | (bytes[i + k] & 0x3Fu);
      taken = k + 1;
    }
    // Well-formed bytes can still spell an overlong form, a surrogate or a value past U+10FFFF.
    if (valid && (point < minimum || point > 0x10FFFF ||
                  (point >= 0xD800 && point <= 0xDFFF))) {
      valid = false;
    }
    if (!valid) {
      out.push_back(static_cast<wchar_t>(0xFFFD));
      i += taken;
      continue;
    }
    // Needs a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and DE00.
    if (point >= 0x10000) {
      point -= 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (point >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (point & 0x3FF)));
    } else {
      out.push_back(static_cast<wchar_t>(point));
    }
    i += length;
  }
  return out;
}

void WriteDebugOutput(const std::wstring& text) {
  std::lock_guard<std::mutex> lock(DebugMutex());
  DebugSink() += text;
}

std::wstring TakeDebugOutput() {
  std::lock_guard<std::mutex> lock(DebugMutex());
  std::wstring taken;
  // Swapping under the lock empties the sink, so no text is lost or returned twice.
  taken.swap(DebugSink());
  return taken;
}

bool StartDetachedThread(std::function<void()> work) {
  try {
    // Detached at once, since destroying a joinable std::thread ends the program.
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace platform
