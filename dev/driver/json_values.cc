#include "driver/json_values.h"

#include <flutter/encodable_value.h>

#include <cmath>
#include <limits>
#include <utility>
#include <variant>

namespace driver {
namespace {

using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using nlohmann::json;

constexpr char kInt64Tag[] = "$int64";
constexpr char kDoubleTag[] = "$double";
constexpr char kBytesTag[] = "$bytes";
constexpr char kMapTag[] = "$map";

constexpr char kNaN[] = "NaN";
constexpr char kInfinity[] = "Infinity";
constexpr char kMinusInfinity[] = "-Infinity";

// Deeper than any codec should read (the stand-in's reads 256 levels), so
// that a script can check that the host refuses such a message, yet bounded
// so that this recursion cannot exhaust the stack.
constexpr int kMaxJsonDepth = 1024;

bool IsTag(const std::string& key) {
  return key == kInt64Tag || key == kDoubleTag || key == kBytesTag ||
         key == kMapTag;
}

std::optional<EncodableValue> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

// Nothing when the integer needs more than 64 bits (nlohmann keeps positive
// integers as unsigned).
std::optional<int64_t> ReadInt64(const json& number) {
  if (number.is_number_unsigned()) {
    uint64_t value = number.get<uint64_t>();
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<int64_t>(value);
  }
  return number.get<int64_t>();
}

std::optional<EncodableValue> ReadInteger(const json& number,
                                          std::string* error) {
  std::optional<int64_t> value = ReadInt64(number);
  if (!value) return Fail(error, "integer beyond 64 bits: " + number.dump());
  if (*value >= std::numeric_limits<int32_t>::min() &&
      *value <= std::numeric_limits<int32_t>::max()) {
    return EncodableValue(static_cast<int32_t>(*value));
  }
  return EncodableValue(*value);
}

std::optional<EncodableValue> ReadDoubleTag(const json& payload,
                                            std::string* error) {
  if (payload.is_number()) return EncodableValue(payload.get<double>());
  if (payload == kNaN) {
    return EncodableValue(std::numeric_limits<double>::quiet_NaN());
  }
  if (payload == kInfinity) {
    return EncodableValue(std::numeric_limits<double>::infinity());
  }
  if (payload == kMinusInfinity) {
    return EncodableValue(-std::numeric_limits<double>::infinity());
  }
  return Fail(error,
              "$double needs a number, \"NaN\", \"Infinity\" or "
              "\"-Infinity\"");
}

std::optional<EncodableValue> ReadValue(const json& node, int depth,
                                        std::string* error);

std::optional<EncodableValue> ReadMapTag(const json& pairs, int depth,
                                         std::string* error) {
  if (!pairs.is_array()) return Fail(error, "$map needs an array of pairs");
  EncodableMap map;
  for (const json& pair : pairs) {
    if (!pair.is_array() || pair.size() != 2) {
      return Fail(error, "$map needs [key, value] pairs");
    }
    std::optional<EncodableValue> key = ReadValue(pair[0], depth + 1, error);
    if (!key) return std::nullopt;
    std::optional<EncodableValue> value = ReadValue(pair[1], depth + 1, error);
    if (!value) return std::nullopt;
    // A map cannot hold the same key twice; keeping either would hide a
    // mistake in the script.
    if (!map.emplace(std::move(*key), std::move(*value)).second) {
      return Fail(error, "$map has a key twice: " + pair[0].dump());
    }
  }
  return EncodableValue(std::move(map));
}

std::optional<EncodableValue> ReadTagged(const std::string& tag,
                                         const json& payload, int depth,
                                         std::string* error) {
  if (tag == kInt64Tag) {
    std::optional<int64_t> value;
    if (payload.is_number_integer()) value = ReadInt64(payload);
    if (!value) return Fail(error, "$int64 needs a 64-bit integer");
    return EncodableValue(*value);
  }
  if (tag == kDoubleTag) return ReadDoubleTag(payload, error);
  if (tag == kBytesTag) {
    std::optional<std::vector<uint8_t>> bytes;
    if (payload.is_string()) bytes = HexToBytes(payload.get<std::string>());
    if (!bytes) return Fail(error, "$bytes needs a hex string");
    return EncodableValue(std::move(*bytes));
  }
  return ReadMapTag(payload, depth, error);
}

std::optional<EncodableValue> ReadObject(const json& object, int depth,
                                         std::string* error) {
  if (object.size() == 1 && IsTag(object.begin().key())) {
    return ReadTagged(object.begin().key(), object.begin().value(), depth,
                      error);
  }
  EncodableMap map;
  for (const auto& [key, item] : object.items()) {
    std::optional<EncodableValue> value = ReadValue(item, depth + 1, error);
    if (!value) return std::nullopt;
    map.emplace(EncodableValue(key), std::move(*value));
  }
  return EncodableValue(std::move(map));
}

std::optional<EncodableValue> ReadValue(const json& node, int depth,
                                        std::string* error) {
  if (depth > kMaxJsonDepth) return Fail(error, "value nested too deeply");
  switch (node.type()) {
    case json::value_t::null:
      return EncodableValue();
    case json::value_t::boolean:
      return EncodableValue(node.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return ReadInteger(node, error);
    case json::value_t::number_float:
      return EncodableValue(node.get<double>());
    case json::value_t::string:
      return EncodableValue(node.get<std::string>());
    case json::value_t::array: {
      EncodableList list;
      list.reserve(node.size());
      for (const auto& item : node) {
        std::optional<EncodableValue> value = ReadValue(item, depth + 1, error);
        if (!value) return std::nullopt;
        list.push_back(std::move(*value));
      }
      return EncodableValue(std::move(list));
    }
    case json::value_t::object:
      return ReadObject(node, depth, error);
    default:
      return Fail(error, "not a value: " + node.dump());
  }
}

json Tagged(const char* tag, json payload) {
  json object = json::object();
  object[tag] = std::move(payload);
  return object;
}

// nlohmann writes a double that holds an integer with ".0", so it reads back
// as a double; only the values JSON lacks need the tag.
json DoubleToJson(double value) {
  if (std::isnan(value)) return Tagged(kDoubleTag, kNaN);
  if (std::isinf(value)) {
    return Tagged(kDoubleTag, value > 0 ? kInfinity : kMinusInfinity);
  }
  return value;
}

json MapToJson(const EncodableMap& map) {
  bool plain = true;
  for (const auto& entry : map) {
    plain = plain && std::holds_alternative<std::string>(entry.first);
  }
  // A lone key that looks like a tag would read back as a tagged value.
  if (plain && map.size() == 1 &&
      IsTag(std::get<std::string>(map.begin()->first))) {
    plain = false;
  }
  if (plain) {
    json object = json::object();
    for (const auto& [key, value] : map) {
      object[std::get<std::string>(key)] = ValueToJson(value);
    }
    return object;
  }
  json pairs = json::array();
  for (const auto& [key, value] : map) {
    pairs.push_back(json::array({ValueToJson(key), ValueToJson(value)}));
  }
  return Tagged(kMapTag, std::move(pairs));
}

struct JsonWriter {
  json operator()(std::monostate) const { return nullptr; }
  json operator()(bool value) const { return value; }
  json operator()(int32_t value) const { return value; }
  json operator()(int64_t value) const { return Tagged(kInt64Tag, value); }
  json operator()(double value) const { return DoubleToJson(value); }
  json operator()(const std::string& value) const { return value; }
  json operator()(const std::vector<uint8_t>& value) const {
    return Tagged(kBytesTag, BytesToHex(value.data(), value.size()));
  }
  json operator()(const std::vector<int32_t>& value) const { return value; }
  json operator()(const std::vector<int64_t>& value) const { return value; }
  json operator()(const std::vector<double>& value) const {
    return Numbers(value);
  }
  json operator()(const std::vector<float>& value) const {
    return Numbers(value);
  }
  json operator()(const EncodableList& value) const {
    json array = json::array();
    for (const EncodableValue& item : value) array.push_back(ValueToJson(item));
    return array;
  }
  json operator()(const EncodableMap& value) const { return MapToJson(value); }
  // No message decodes to one: only an application's own serializer makes
  // them.
  json operator()(const flutter::CustomEncodableValue&) const {
    return nullptr;
  }

  template <typename T>
  static json Numbers(const std::vector<T>& values) {
    json array = json::array();
    for (T value : values) array.push_back(DoubleToJson(value));
    return array;
  }
};

// std::visit on the variant base: visiting a class derived from std::variant
// is only guaranteed from C++23 on.
template <typename... Types>
const std::variant<Types...>& AsVariant(const std::variant<Types...>& value) {
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<EncodableValue> JsonToValue(const nlohmann::json& node,
                                          std::string* error) {
  return ReadValue(node, 1, error);
}

nlohmann::json ValueToJson(const EncodableValue& value) {
  return std::visit(JsonWriter{}, AsVariant(value));
}

std::string BytesToHex(const uint8_t* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    hex.push_back(kDigits[data[i] >> 4]);
    hex.push_back(kDigits[data[i] & 0x0f]);
  }
  return hex;
}

std::optional<std::vector<uint8_t>> HexToBytes(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = HexDigit(hex[i]);
    int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

}  // namespace driver
