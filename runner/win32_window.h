#ifndef RUNNER_WIN32_WINDOW_H_
#define RUNNER_WIN32_WINDOW_H_

#include <windows.h>

#include <optional>
#include <string>

namespace brenvo {

// The top-level window's class, by which a second start finds the running
// instance's window.
inline constexpr wchar_t kWindowClassName[] = L"FLUTTER_VOSK_WIN32_WINDOW";

// In logical pixels (96 DPI = 1.0).
struct Point {
  int x;
  int y;
};
struct Size {
  int width;
  int height;
};

// The program's single top-level window: it guards against a second
// instance, sizes itself for the monitor's DPI, hosts one child window as
// its content and decides what closing means. Main thread only.
class Win32Window {
 public:
  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the hidden window; false when another instance holds the
  // single-instance mutex, when the window cannot be created, or when
  // OnWindowCreated refuses. Until OnWindowCreated has succeeded, a start
  // meanwhile waits for this instance (StartUpDone).
  bool Create(const std::wstring& title, const Point& origin, const Size& size);
  // Shows the window in its normal state; true when it was visible before.
  bool Show();
  // Runs the destroy step, then destroys the native window, if any.
  void Destroy();
  // Once the message loop has ended, whatever ended it: the window is torn
  // down as a close does if it is still up (a quit message ends the loop
  // without a close). A native window left by a WM_DESTROY that was only
  // sent goes too, so that a later start no longer finds this instance.
  void EndAfterLoop();
  // Makes `content` a child filling the client area.
  void AttachContent(HWND content);
  HWND WindowHandle() const { return window_handle_; }
  // Whether tearing the window down also ends the message loop.
  void SetQuitWhenClosed(bool quit_when_closed) {
    quit_when_closed_ = quit_when_closed;
  }
  RECT ClientArea() const;

 protected:
  // Destroys the native window while its content lives, so that the
  // content and its plugins see its WM_DESTROY first; the destroy step then
  // runs from that WM_DESTROY and, when asked, the message loop ends. Asked
  // to end the loop, the instance counts as ending before its window goes
  // (MarkInstanceEnding).
  virtual void TearDown(bool post_quit);
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                                LPARAM lparam);
  // Runs once the native window exists; false fails Create.
  virtual bool OnWindowCreated();
  // Runs whenever the window is destroyed or torn down.
  virtual void OnWindowDestroying();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam);
  // WM_CLOSE: hides, and tears down unless the height is the keep-running one.
  void Close();
  // WM_ENDSESSION when the session really ends.
  void EndSession(HWND window);
  // WM_DESTROY (or a tear-down whose WM_DESTROY did not get here): forgets
  // the window, runs the destroy step and, when asked, ends the loop.
  void FinishTearDown(bool post_quit);

  bool quit_when_closed_ = false;
  // Set by TearDown for the WM_DESTROY it causes.
  std::optional<bool> quit_on_destroy_;
  HWND window_handle_ = nullptr;
  // The native window from its creation until its WM_NCDESTROY; unlike
  // window_handle_, kept past a WM_DESTROY that was only sent or posted.
  HWND native_window_ = nullptr;
  HWND content_window_ = nullptr;
  // Fixed at creation; later DPI changes do not alter it.
  double scale_factor_ = 1.0;
};

}  // namespace brenvo

#endif  // RUNNER_WIN32_WINDOW_H_
