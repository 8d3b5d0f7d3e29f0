#ifndef BRENVO_STANDIN_WRAPPER_FLUTTER_VIEW_H_
#define BRENVO_STANDIN_WRAPPER_FLUTTER_VIEW_H_

#include <flutter_windows.h>

#include <cstdint>

namespace flutter {

// 0 is the implicit view.
typedef int64_t FlutterViewId;

// A Flutter view: the child window the engine draws into.
class FlutterView {
 public:
  explicit FlutterView(FlutterDesktopViewRef view) : view_(view) {}
  virtual ~FlutterView() = default;

  FlutterView(FlutterView const&) = delete;
  FlutterView& operator=(FlutterView const&) = delete;

  HWND GetNativeWindow() { return FlutterDesktopViewGetHWND(view_); }

  // Deprecated: FlutterEngine::GetGraphicsAdapter. The caller releases the
  // adapter.
  IDXGIAdapter* GetGraphicsAdapter() {
    return FlutterDesktopViewGetGraphicsAdapter(view_);
  }

 private:
  FlutterDesktopViewRef view_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_FLUTTER_VIEW_H_
