#ifndef DRIVER_JSON_VALUES_H_
#define DRIVER_JSON_VALUES_H_

#include <flutter/encodable_value.h>

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace driver {

// The driver's text form of codec values, both ways:
// - null, true, false, strings, arrays (lists) and objects (maps with string
//   keys) are themselves;
// - an integer that fits in 32 bits is an int32_t, any other one an int64_t;
//   any other number is a double;
// - an object with exactly one of these keys is a tagged value:
//   {"$int64": N}, {"$double": X}, {"$bytes": HEX} (vector<uint8_t>) and
//   {"$map": [[K, V], ...]} (a map whose keys may be of any type).
// JSON has no NaN or infinity, so {"$double": "NaN"}, {"$double": "Infinity"}
// and {"$double": "-Infinity"} stand for them.

// Nothing, with the reason in *error, when `node` is not a value by the rules
// above (a malformed tag, an integer beyond 64 bits, nesting deeper than the
// codec accepts).
std::optional<flutter::EncodableValue> JsonToValue(const nlohmann::json& node,
                                                   std::string* error);

// The inverse, so that reading the result gives `value` back, with one
// exception: the int32, int64, float and double lists are written as plain
// arrays of numbers and so read back as lists of values. Answers rarely carry
// them and the plain form is what a reader of a transcript wants to see.
nlohmann::json ValueToJson(const flutter::EncodableValue& value);

// Lower-case hex, two digits a byte.
std::string BytesToHex(const uint8_t* data, size_t size);
// Either case; nothing when the length is odd or a character is not a digit.
std::optional<std::vector<uint8_t>> HexToBytes(const std::string& hex);

}  // namespace driver

#endif  // DRIVER_JSON_VALUES_H_
