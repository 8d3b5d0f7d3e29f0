// The driver's JSON form of channel values: each kind read and written back,
// what JSON lacks, malformed values and hex.
#include "driver/json_values.h"

#include <flutter/encodable_value.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using nlohmann::json;

struct ValueCase {
  const char* in;
  EncodableValue value;
  const char* out;  // nullptr: written back exactly as `in`
};

TEST(JsonValuesTest, ReadsAndWritesEachKind) {
  const ValueCase cases[] = {
      {"null", EncodableValue(), nullptr},
      {"true", EncodableValue(true), nullptr},
      {"\"text\"", EncodableValue("text"), nullptr},
      {"2147483647", EncodableValue(int32_t{2147483647}), nullptr},
      {"-2147483648", EncodableValue(int32_t{-2147483647 - 1}), nullptr},
      {"2147483648", EncodableValue(int64_t{2147483648}),
       R"({"$int64":2147483648})"},
      {"-2147483649", EncodableValue(int64_t{-2147483649}),
       R"({"$int64":-2147483649})"},
      {"9223372036854775807",
       EncodableValue(std::numeric_limits<int64_t>::max()),
       R"({"$int64":9223372036854775807})"},
      {R"({"$int64":7})", EncodableValue(int64_t{7}), nullptr},
      {"1.5", EncodableValue(1.5), nullptr},
      {"1.0", EncodableValue(1.0), nullptr},
      {R"({"$double":2})", EncodableValue(2.0), "2.0"},
      {R"({"$double":"-Infinity"})",
       EncodableValue(-std::numeric_limits<double>::infinity()), nullptr},
      {R"({"$bytes":"00Ff10"})",
       EncodableValue(std::vector<uint8_t>{0, 255, 16}),
       R"({"$bytes":"00ff10"})"},
      {R"({"$bytes":""})", EncodableValue(std::vector<uint8_t>{}), nullptr},
      {R"([1,"a",[]])",
       EncodableValue(EncodableList{EncodableValue(int32_t{1}),
                                    EncodableValue("a"),
                                    EncodableValue(EncodableList{})}),
       nullptr},
      {R"({"a":{"$int64":1},"b":{}})",
       EncodableValue(
           EncodableMap{{EncodableValue("a"), EncodableValue(int64_t{1})},
                        {EncodableValue("b"), EncodableValue(EncodableMap{})}}),
       nullptr},
      {R"({"$map":[[1,"one"],["two",2]]})",
       EncodableValue(
           EncodableMap{{EncodableValue(int32_t{1}), EncodableValue("one")},
                        {EncodableValue("two"), EncodableValue(int32_t{2})}}),
       nullptr},
      // A lone string key that looks like a tag must stay a map.
      {R"({"$map":[["$int64",1]]})",
       EncodableValue(EncodableMap{
           {EncodableValue("$int64"), EncodableValue(int32_t{1})}}),
       nullptr},
      // Two keys: an ordinary map even though one looks like a tag.
      {R"({"$bytes":"zz","x":1})",
       EncodableValue(
           EncodableMap{{EncodableValue("$bytes"), EncodableValue("zz")},
                        {EncodableValue("x"), EncodableValue(int32_t{1})}}),
       nullptr},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.in);
    std::string error;
    std::optional<EncodableValue> value =
        driver::JsonToValue(json::parse(c.in), &error);
    ASSERT_TRUE(value) << error;
    EXPECT_EQ(*value, c.value);
    EXPECT_EQ(driver::ValueToJson(c.value).dump(), c.out ? c.out : c.in);
  }
}

TEST(JsonValuesTest, WritesWhatJsonLacksAndTypedLists) {
  EXPECT_EQ(driver::ValueToJson(EncodableValue(std::nan(""))).dump(),
            R"({"$double":"NaN"})");
  std::optional<EncodableValue> nan =
      driver::JsonToValue(json::parse(R"({"$double":"NaN"})"), nullptr);
  ASSERT_TRUE(nan && std::holds_alternative<double>(*nan));
  EXPECT_TRUE(std::isnan(std::get<double>(*nan)));

  // Typed lists are written as plain arrays of numbers.
  EXPECT_EQ(
      driver::ValueToJson(EncodableValue(std::vector<int32_t>{1, -2})).dump(),
      "[1,-2]");
  EXPECT_EQ(driver::ValueToJson(
                EncodableValue(std::vector<int64_t>{int64_t{1} << 40}))
                .dump(),
            "[1099511627776]");
  EXPECT_EQ(driver::ValueToJson(EncodableValue(std::vector<double>{1.0, 0.25}))
                .dump(),
            "[1.0,0.25]");
  EXPECT_EQ(
      driver::ValueToJson(EncodableValue(std::vector<float>{0.5f})).dump(),
      "[0.5]");
}

TEST(JsonValuesTest, RejectsMalformedValues) {
  const std::string deep = std::string(2000, '[') + std::string(2000, ']');
  const std::string cases[] = {
      "18446744073709551615",       // beyond int64
      R"({"$int64":1.5})",          //
      R"({"$int64":"1"})",          //
      R"({"$double":"nan"})",       //
      R"({"$bytes":"abc"})",        // odd length
      R"({"$bytes":"0g"})",         //
      R"({"$map":{"a":1}})",        //
      R"({"$map":[[1]]})",          //
      R"({"$map":[[1,2],[1,3]]})",  // a key twice
      R"([1,{"$int64":null}])",     // nested
      deep,
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    std::string error;
    EXPECT_FALSE(driver::JsonToValue(json::parse(text), &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(JsonValuesTest, Hex) {
  EXPECT_EQ(driver::HexToBytes("0aFF"), (std::vector<uint8_t>{0x0a, 0xff}));
  EXPECT_EQ(driver::BytesToHex(nullptr, 0), "");
  EXPECT_FALSE(driver::HexToBytes("0 "));
}

}  // namespace
