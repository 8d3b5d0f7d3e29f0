#include "runner/window_class_registry.h"

#include "runner/resource_ids.h"
#include "runner/window_identity.h"

namespace brenvo {

WindowClassRegistry& WindowClassRegistry::Instance() {
  // Trivially destructible: it outlives every window, static destructors
  // included.
  static WindowClassRegistry registry;
  return registry;
}

const wchar_t* WindowClassRegistry::ClassName(WNDPROC window_proc) {
  if (!registered_) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = module;
    window_class.hIcon = LoadIconW(module, MAKEINTRESOURCEW(IDI_APP_ICON));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = kWindowClassName;
    // A failure shows as a window that cannot be created.
    RegisterClassW(&window_class);
    registered_ = true;
  }
  return kWindowClassName;
}

void WindowClassRegistry::Unregister() {
  UnregisterClassW(kWindowClassName, nullptr);
  registered_ = false;
}

}  // namespace brenvo
