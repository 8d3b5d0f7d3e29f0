/*
 * Turns loosely typed call arguments into plain values; a missing or wrongly typed one becomes an
 * empty map or string, not an error.
 */
#include "bridge/arguments.h"

#include "platform/platform.h"

namespace brenvo {

flutter::EncodableMap BuildArgumentMap(
    const flutter::EncodableValue* arguments) {
  if (arguments == nullptr) return {};
  if (const auto* map = std::get_if<flutter::EncodableMap>(arguments)) {
    return *map;
  }
  return {};
}

std::string GetStringArgument(const flutter::EncodableMap& arguments,
                              const std::string& key) {
  // The map is const, so this is find: operator[] would insert the missing key.
  auto found = arguments.find(flutter::EncodableValue(key));
  if (found == arguments.end()) return {};
  if (const auto* text = std::get_if<std::string>(&found->second)) {
    return *text;
  }
  return {};
}

std::wstring Utf8ToUtf16(const std::string& text) {
  return platform::Utf8ToUtf16(text);
}

}  // namespace brenvo
