#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

std::optional<LRESULT> AdoptOwnerAtCreation(HWND window, UINT message,
                                            WPARAM wparam, LPARAM lparam) {
  if (message != WM_NCCREATE) return std::nullopt;
  auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
  SetWindowLongPtrW(window, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace standin_engine
