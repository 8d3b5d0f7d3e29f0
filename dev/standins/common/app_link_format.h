#ifndef STANDINS_COMMON_APP_LINK_FORMAT_H_
#define STANDINS_COMMON_APP_LINK_FORMAT_H_

// How a second start hands its arguments to the running instance: the
// stand-in app-links plugin's SendAppLink sends WM_COPYDATA to the running
// window, where the same plugin's top-level window delegate decodes it and
// passes the arguments on to the interface.
//
//   COPYDATASTRUCT.dwData  kAppLinkMagic
//   COPYDATASTRUCT.lpData  each argument (UTF-8, program name left out)
//                          followed by one NUL byte; no arguments: 0 bytes
//   COPYDATASTRUCT.cbData  the byte count
//
// Towards the interface: the method call kAppLinkMethod with the list of
// argument strings, on the channel kAppLinkChannel (standard method codec).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace standins {

// "BRNL".
constexpr uintptr_t kAppLinkMagic = 0x42524E4C;
constexpr char kAppLinkChannel[] = "brenvo.standin/app_links";
constexpr char kAppLinkMethod[] = "link";

inline std::string EncodeAppLink(const std::vector<std::string>& args) {
  std::string bytes;
  for (const std::string& arg : args) {
    bytes.append(arg.c_str());  // an argument holds no NUL
    bytes.push_back('\0');
  }
  return bytes;
}

// Nothing when the bytes do not end with a NUL.
inline std::optional<std::vector<std::string>> DecodeAppLink(const void* data,
                                                             size_t size) {
  std::vector<std::string> args;
  if (size == 0) return args;
  if (data == nullptr) return std::nullopt;
  const char* bytes = static_cast<const char*>(data);
  if (bytes[size - 1] != '\0') return std::nullopt;
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\0') {
      args.emplace_back(bytes + start, i - start);
      start = i + 1;
    }
  }
  return args;
}

}  // namespace standins

#endif  // STANDINS_COMMON_APP_LINK_FORMAT_H_
