#ifndef AUTOSTART_COM_SUPPORT_H_
#define AUTOSTART_COM_SUPPORT_H_

// clang-format off
#include <windows.h>  // before the other Windows headers
// clang-format on
#include <objbase.h>
#include <oleauto.h>

#include <optional>
#include <string>
#include <utility>

namespace brenvo {

// The calling thread's single-threaded apartment for the lifetime of this
// object. COM is left only when entering it succeeded (S_FALSE included, as
// that still counts one entry).
class ComApartment {
 public:
  ComApartment()
      : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
  }
  ~ComApartment() {
    if (entered_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool entered_;
};

// Owns one BSTR. Text keeps its exact length, embedded NULs included, so that
// comparisons see every code unit.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(const std::wstring& text)
      : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
  }
  ~Bstr() { SysFreeString(value_); }
  Bstr(Bstr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;

  // False when the string could not be allocated.
  bool allocated() const { return value_ != nullptr; }
  BSTR get() const { return value_; }

  // For an out parameter: frees the current string first.
  BSTR* Receive() {
    SysFreeString(std::exchange(value_, nullptr));
    return &value_;
  }

  // A null BSTR reads as the empty text, as COM defines it.
  std::wstring Text() const {
    if (value_ == nullptr) return {};
    return std::wstring(value_, SysStringLen(value_));
  }

 private:
  BSTR value_ = nullptr;
};

// Owns one VARIANT, empty (VT_EMPTY) unless filled.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  const VARIANT& get() const { return value_; }

 private:
  VARIANT value_;
};

// `(object->*method)(text, rest...)` with `text` as a BSTR. When the BSTR
// cannot be allocated the method is not called (a null BSTR would pass the
// empty text) and the result is E_OUTOFMEMORY.
template <typename Object, typename Method, typename... Rest>
HRESULT CallWithText(Object* object, Method method, const std::wstring& text,
                     Rest&&... rest) {
  Bstr value(text);
  if (!value.allocated()) return E_OUTOFMEMORY;
  return (object->*method)(value.get(), std::forward<Rest>(rest)...);
}

// The text `(object->*getter)` gives; nothing when the getter fails.
template <typename Object, typename Getter>
std::optional<std::wstring> GetText(Object* object, Getter getter) {
  Bstr value;
  if (FAILED((object->*getter)(value.Receive()))) return std::nullopt;
  return value.Text();
}

// The value `(object->*getter)` gives; nothing when the getter fails.
template <typename Value, typename Object, typename Getter>
std::optional<Value> GetValue(Object* object, Getter getter) {
  Value value{};
  if (FAILED((object->*getter)(&value))) return std::nullopt;
  return value;
}

}  // namespace brenvo

#endif  // AUTOSTART_COM_SUPPORT_H_
