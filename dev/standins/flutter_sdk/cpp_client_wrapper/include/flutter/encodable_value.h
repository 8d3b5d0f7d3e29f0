#ifndef BRENVO_STANDIN_WRAPPER_ENCODABLE_VALUE_H_
#define BRENVO_STANDIN_WRAPPER_ENCODABLE_VALUE_H_

#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#if defined(__cpp_rtti) || defined(__GXX_RTTI) || defined(_CPPRTTI)
#include <typeinfo>
#define BRENVO_STANDIN_FLUTTER_HAS_RTTI 1
#endif

namespace flutter {

static_assert(sizeof(double) == 8, "the codec writes 64-bit doubles");

// A value of an application's own type, carried through a codec whose
// serializer knows how to write it. Two custom values are ordered and
// compared by their addresses: the wrapper cannot look inside them.
class CustomEncodableValue {
 public:
  explicit CustomEncodableValue(const std::any& value) : value_(value) {}
  ~CustomEncodableValue() = default;

  operator std::any&() { return value_; }
  operator const std::any&() const { return value_; }

#if defined(BRENVO_STANDIN_FLUTTER_HAS_RTTI)
  const std::type_info& type() const noexcept { return value_.type(); }
#endif

  bool operator<(const CustomEncodableValue& other) const {
    return this < &other;
  }
  bool operator==(const CustomEncodableValue& other) const {
    return this == &other;
  }

 private:
  std::any value_;
};

class EncodableValue;

using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;

namespace internal {
// The order of the alternatives is part of the interface: code may test
// index().
using EncodableValueVariant =
    std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                 std::vector<uint8_t>, std::vector<int32_t>,
                 std::vector<int64_t>, std::vector<double>, EncodableList,
                 EncodableMap, CustomEncodableValue, std::vector<float>>;
}  // namespace internal

// One value of the standard codec: null, a boolean, a number, a string, a
// typed list, a list or map of values, or a custom value.
class EncodableValue : public internal::EncodableValueVariant {
 public:
  using super = internal::EncodableValueVariant;
  using super::super;
  using super::operator=;

  explicit EncodableValue() = default;

  // Without these a string literal would become the bool alternative.
  explicit EncodableValue(const char* string) : super(std::string(string)) {}
  EncodableValue& operator=(const char* other) {
    *this = std::string(other);
    return *this;
  }

  EncodableValue(const CustomEncodableValue& value) : super(value) {}

  template <class T>
  constexpr explicit EncodableValue(T&& t) noexcept
      : super(std::forward<T>(t)) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(*this); }

  // Either integer width, widened; any other alternative throws
  // std::bad_variant_access.
  int64_t LongValue() const {
    if (std::holds_alternative<int32_t>(*this)) {
      return std::get<int32_t>(*this);
    }
    return std::get<int64_t>(*this);
  }

  // Orders map keys: by alternative first, then by value.
  friend bool operator<(const EncodableValue& lhs, const EncodableValue& rhs) {
    return static_cast<const super&>(lhs) < static_cast<const super&>(rhs);
  }
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_ENCODABLE_VALUE_H_
