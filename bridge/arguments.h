#ifndef BRIDGE_ARGUMENTS_H_
#define BRIDGE_ARGUMENTS_H_

#include <flutter/encodable_value.h>

#include <string>

namespace brenvo {

// A handler's private copy of a call's arguments: the map when the arguments
// hold one, otherwise an empty map.
flutter::EncodableMap BuildArgumentMap(
    const flutter::EncodableValue* arguments);

// The string under `key`; the empty string when the key is missing or holds
// anything but a string. Nothing is trimmed or converted.
std::string GetStringArgument(const flutter::EncodableMap& arguments,
                              const std::string& key);

// UTF-8 to UTF-16, as the platform converts it.
std::wstring Utf8ToUtf16(const std::string& text);

}  // namespace brenvo

#endif  // BRIDGE_ARGUMENTS_H_
