#include "runner/dpi.h"

#include <memory>
#include <type_traits>

namespace brenvo {
namespace {

struct LibraryFree {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFree>;

using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);

}  // namespace

int Scale(int value, double scale_factor) {
  return static_cast<int>(value * scale_factor);
}

void EnableNonClientScaling(HWND window) {
  // Looked up at run time: importing it would keep older Windows from
  // starting the program.
  Library user32(LoadLibraryA("User32.dll"));
  if (!user32) return;
  auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
      reinterpret_cast<void*>(
          GetProcAddress(user32.get(), "EnableNonClientDpiScaling")));
  if (enable != nullptr) enable(window);
}

}  // namespace brenvo
