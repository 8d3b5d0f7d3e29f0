#include "runner/win32_window.h"

#include <dwmapi.h>
#include <flutter_windows.h>

#include <memory>
#include <type_traits>

#include "bridge/engine_shutdown.h"
#include "runner/instance_mutex.h"
#include "runner/process_end.h"
#include "runner/resource_ids.h"
#include "runner/way_out.h"

namespace brenvo {
namespace {

// WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX: no sizing border, no maximise
// box, hidden until shown.
constexpr DWORD kWindowStyle = 0xCA0000;
constexpr double kBaseDpi = 96.0;
// Closing a window exactly this tall (logical pixels) only hides it.
constexpr double kKeepRunningHeight = 720.0;

constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE, which older SDK headers lack.
constexpr DWORD kUseImmersiveDarkMode = 20;

// "Closing tunnel, please wait..." in Chinese. Escaped: the source stays
// ASCII, which every compiler reads alike on any code page.
constexpr wchar_t kChineseBlockText[] =
    L"\u6b63\u5728\u5173\u95ed\u96a7\u9053\uff0c\u8bf7\u7a0d\u5019\u2026";
constexpr wchar_t kEnglishBlockText[] = L"Closing tunnel, please wait\u2026";

// Existing Win32Window objects; main thread only.
int live_window_count = 0;

struct LibraryFree {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFree>;

using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);

// `value` logical pixels in physical ones, truncated toward zero.
int Scale(int value, double scale_factor) {
  return static_cast<int>(value * scale_factor);
}

// Lets Windows scale the title bar and borders with the monitor's DPI where
// it can (User32's EnableNonClientDpiScaling, absent on older Windows).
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

// Registers the top-level window's class on first use. Main thread only.
class WindowClassRegistry {
 public:
  // Created on first use and never freed. Trivially destructible: it
  // outlives every window, static destructors included.
  static WindowClassRegistry& Instance() {
    static WindowClassRegistry registry;
    return registry;
  }

  // The class name, registering the class with `window_proc` when needed.
  const wchar_t* ClassName(WNDPROC window_proc) {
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

  void Unregister() {
    UnregisterClassW(kWindowClassName, nullptr);
    registered_ = false;
  }

 private:
  WindowClassRegistry() = default;

  bool registered_ = false;
};

// Gives the title bar the user's app theme: dark when "AppsUseLightTheme" is
// 0, light otherwise; unchanged when the setting cannot be read.
void ApplyTitleBarTheme(HWND window) {
  DWORD light = 0;
  DWORD size = sizeof(light);
  if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue,
                   RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS) {
    return;
  }
  const BOOL dark = light == 0 ? TRUE : FALSE;
  DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

// The reason Windows shows while the tunnel closes at the end of a session,
// in Chinese for a user locale beginning "zh", in English otherwise. The
// text lives as long as the process.
const wchar_t* ShutdownBlockText() {
  // Zero-filled, so an unreadable locale reads as empty.
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
  if (locale[0] == L'z' && locale[1] == L'h') return kChineseBlockText;
  return kEnglishBlockText;
}

// The taskbar announces that it was created again (after Explorer
// restarts) with this message, on which tray icons are added again. The
// host runs elevated and the taskbar does not, so Windows drops the message
// unless the window lets it through; from the moment the window exists, so
// that no restart is missed.
void AllowTaskbarCreated(HWND window) {
  const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  if (taskbar_created != 0) {
    ChangeWindowMessageFilterEx(window, taskbar_created, MSGFLT_ALLOW, nullptr);
  }
}

}  // namespace

Win32Window::Win32Window() { ++live_window_count; }

Win32Window::~Win32Window() {
  // Lowered before Destroy, which unregisters the window class only when it finds the count at
  // zero, so the last object to go also removes the class.
  --live_window_count;
  Destroy();
}

bool Win32Window::Create(const std::wstring& title, const Point& origin,
                         const Size& size) {
  // Another instance runs: wWinMain hands this start's link over to it.
  if (!ClaimSingleInstance()) return false;
  Destroy();  // drops any earlier native window
  const wchar_t* class_name =
      WindowClassRegistry::Instance().ClassName(&Win32Window::WindowProc);

  const HMONITOR monitor =
      MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
  const double scale = FlutterDesktopGetDpiForMonitor(monitor) / kBaseDpi;
  HWND window =
      CreateWindowExW(0, class_name, title.c_str(), kWindowStyle,
                      Scale(origin.x, scale), Scale(origin.y, scale),
                      Scale(size.width, scale), Scale(size.height, scale),
                      nullptr, nullptr, GetModuleHandleW(nullptr), this);
  scale_factor_ = scale;  // kept even without a window
  if (window == nullptr) return false;

  AllowTaskbarCreated(window);
  ApplyTitleBarTheme(window);
  if (!OnWindowCreated()) return false;
  // The plugins are registered: a link handed over now is taken.
  StartUpDone();
  return true;
}

bool Win32Window::Show() {
  return ShowWindow(window_handle_, SW_SHOWNORMAL) != 0;
}

void Win32Window::Destroy() {
  OnWindowDestroying();
  if (window_handle_ != nullptr) {
    DestroyWindow(window_handle_);
    window_handle_ = nullptr;
  }
  if (live_window_count == 0) WindowClassRegistry::Instance().Unregister();
}

void Win32Window::EndAfterLoop() {
  if (window_handle_ != nullptr) {
    ShowWindow(window_handle_, SW_HIDE);
    // No quit message is asked for, because the loop that would read it is already over.
    TearDown(false);
  }
  HWND native = native_window_;
  native_window_ = nullptr;
  if (native == nullptr) return;
  // Already torn down: its last messages, WM_DESTROY among them, take the
  // default path.
  SetWindowLongPtrW(native, GWLP_USERDATA, 0);
  DestroyWindow(native);
}

void Win32Window::AttachContent(HWND content) {
  content_window_ = content;
  SetParent(content, window_handle_);
  const RECT area = ClientArea();
  MoveWindow(content, area.left, area.top, area.right - area.left,
             area.bottom - area.top, TRUE);
  SetFocus(content_window_);
}

RECT Win32Window::ClientArea() const {
  RECT area{};
  GetClientRect(window_handle_, &area);
  return area;
}

void Win32Window::TearDown(bool post_quit) {
  // From here on a start waits for this instance to go: its window is going.
  if (post_quit) MarkInstanceEnding();
  HWND window = window_handle_;
  if (window != nullptr) {
    // As the Flutter template has it: the window goes while the view lives,
    // so that the view and every plugin see its WM_DESTROY (the tray's icon
    // goes then); the destroy step follows from there.
    quit_on_destroy_ = post_quit;
    DestroyWindow(window);
    quit_on_destroy_.reset();
  }
  // No native window, or a hook kept its WM_DESTROY.
  if (window == nullptr || window_handle_ == window) FinishTearDown(post_quit);
}

void Win32Window::FinishTearDown(bool post_quit) {
  if (post_quit) MarkInstanceEnding();
  // Forgotten first, so that Destroy runs the destroy step without
  // destroying the native window.
  window_handle_ = nullptr;
  Destroy();
  if (post_quit) PostQuitMessage(0);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      FinishTearDown(quit_on_destroy_.value_or(quit_when_closed_));
      return 0;
    case WM_SIZE:
      if (content_window_ != nullptr) {
        const RECT area = ClientArea();
        MoveWindow(content_window_, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, TRUE);
      }
      return 0;
    case WM_ACTIVATE:
      if (content_window_ != nullptr) SetFocus(content_window_);
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    case WM_ENDSESSION:
      if (wparam == 0) break;  // the session goes on
      EndSession(window);
      break;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      // Any program may post one, with no rectangle.
      if (suggested == nullptr) return 0;
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left,
                   suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplyTitleBarTheme(window);
      return 0;
    default:
      break;
  }
  // The message's own window: after tear-down the handle is forgotten but
  // the native window still receives messages.
  return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::OnWindowCreated() { return true; }

void Win32Window::OnWindowDestroying() {}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message,
                                         WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    EnableNonClientScaling(window);
    self->window_handle_ = window;
    self->native_window_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  auto* self =
      reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    // Its last message: the native window is gone.
    if (message == WM_NCDESTROY && window == self->native_window_) {
      self->native_window_ = nullptr;
    }
    return self->HandleMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::Close() {
  RECT frame{};
  GetWindowRect(window_handle_, &frame);
  ShowWindow(window_handle_, SW_HIDE);
  // Back to logical pixels, frame included: at scale 1.5 a window 1080 pixels tall gives 720 and
  // is only hidden, while 1079 gives about 719.3 and is torn down.
  const double height = (frame.bottom - frame.top) / scale_factor_;
  if (height != kKeepRunningHeight) TearDown(quit_when_closed_);
}

void Win32Window::EndSession(HWND window) {
  // The console's close may be shutting down and ending the process.
  if (!ClaimWayOut(WayOutBy::kMainThread)) AwaitProcessEnd();
  MarkInstanceEnding();
  // Windows shows the reason while the engine closes the tunnel.
  ShutdownBlockReasonCreate(window, ShutdownBlockText());
  EngineShutdown();
  ShutdownBlockReasonDestroy(window);
  TearDown(true);
}

}  // namespace brenvo
