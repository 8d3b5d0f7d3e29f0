// Tests of the stand-in client wrapper's EncodableValue: its alternatives in
// their fixed order, and the widening of either integer.
#include <flutter/encodable_value.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace flutter {
namespace {

TEST(EncodableValue, AlternativesInTheirFixedOrder) {
  const EncodableValue values[] = {
      EncodableValue(),
      EncodableValue(true),
      EncodableValue(int32_t{1}),
      EncodableValue(int64_t{1}),
      EncodableValue(1.0),
      EncodableValue("text"),
      EncodableValue(std::vector<uint8_t>{}),
      EncodableValue(std::vector<int32_t>{}),
      EncodableValue(std::vector<int64_t>{}),
      EncodableValue(std::vector<double>{}),
      EncodableValue(EncodableList{}),
      EncodableValue(EncodableMap{}),
      EncodableValue(CustomEncodableValue(std::string("own"))),
      EncodableValue(std::vector<float>{}),
  };
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(values[i].index(), i);
  }
  EXPECT_EQ(std::variant_size_v<EncodableValue::super>, std::size(values));
}

TEST(EncodableValue, LongValueWidensEitherIntegerOnly) {
  EXPECT_EQ(EncodableValue(int32_t{-7}).LongValue(), -7);
  EXPECT_EQ(EncodableValue(int64_t{1} << 40).LongValue(), int64_t{1} << 40);
  EXPECT_THROW(EncodableValue(1.0).LongValue(), std::bad_variant_access);
  EXPECT_THROW(EncodableValue("7").LongValue(), std::bad_variant_access);
}

}  // namespace
}  // namespace flutter
