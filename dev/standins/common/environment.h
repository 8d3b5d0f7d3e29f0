#ifndef STANDINS_COMMON_ENVIRONMENT_H_
#define STANDINS_COMMON_ENVIRONMENT_H_

#include <optional>
#include <string>

namespace standins {

// The value of an environment variable of this process; nothing when unset.
std::optional<std::wstring> GetEnvironment(const wchar_t* name);
// True when the variable holds exactly `value`.
bool EnvironmentEquals(const wchar_t* name, const wchar_t* value);

// A path as Windows opens it. Under Wine a test may hand over an absolute
// Unix path ("/tmp/x"): it is opened through drive Z: ("Z:\tmp\x").
std::wstring OpenablePath(const std::wstring& path);

// UTF-8 <-> UTF-16. Invalid input (a lone surrogate, say) gives empty text,
// as the host's own conversion does.
std::string ToUtf8(const std::wstring& text);
std::wstring ToUtf16(const std::string& text);

}  // namespace standins

#endif  // STANDINS_COMMON_ENVIRONMENT_H_
