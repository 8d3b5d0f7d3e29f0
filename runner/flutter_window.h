#ifndef RUNNER_FLUTTER_WINDOW_H_
#define RUNNER_FLUTTER_WINDOW_H_

#include <flutter/dart_project.h>
#include <flutter/flutter_view_controller.h>
#include <windows.h>

#include <memory>

#include "runner/win32_window.h"

namespace brenvo {

// The top-level window with the Flutter view as its content: it starts the
// engine, registers the plugins, offers both method channels, and shows
// itself after the first frame unless started with "--tray".
class FlutterWindow : public Win32Window {
 public:
  explicit FlutterWindow(const flutter::DartProject& project);
  ~FlutterWindow() override;

 protected:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                        LPARAM lparam) override;
  bool OnWindowCreated() override;
  void OnWindowDestroying() override;

 private:
  flutter::DartProject project_;
  // From window creation to window destruction.
  std::unique_ptr<flutter::FlutterViewController> view_controller_;
};

}  // namespace brenvo

#endif  // RUNNER_FLUTTER_WINDOW_H_
