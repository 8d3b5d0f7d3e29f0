// FlutterViewController over the engine's C functions.

#include "include/flutter/flutter_view_controller.h"

#include <flutter_windows.h>

#include <iostream>
#include <memory>

namespace flutter {

FlutterViewController::FlutterViewController(int width, int height,
                                             const DartProject& project) {
  engine_ = std::make_shared<FlutterEngine>(project);
  // Takes the C engine over; destroys it when it fails.
  controller_ = FlutterDesktopViewControllerCreate(width, height,
                                                   engine_->RelinquishEngine());
  if (controller_ == nullptr) {
    std::cerr << "error: the view controller could not be created" << std::endl;
    return;
  }
  if (FlutterDesktopViewRef view =
          FlutterDesktopViewControllerGetView(controller_)) {
    view_ = std::make_unique<FlutterView>(view);
  }
}

FlutterViewController::~FlutterViewController() {
  // Shuts the engine down with the view; the engine object then only lets go
  // of its wrappers.
  if (controller_ != nullptr) FlutterDesktopViewControllerDestroy(controller_);
}

FlutterViewId FlutterViewController::view_id() const {
  if (controller_ == nullptr) return -1;
  return FlutterDesktopViewControllerGetViewId(controller_);
}

void FlutterViewController::ForceRedraw() {
  if (controller_ != nullptr)
    FlutterDesktopViewControllerForceRedraw(controller_);
}

std::optional<LRESULT> FlutterViewController::HandleTopLevelWindowProc(
    HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (controller_ != nullptr &&
      FlutterDesktopViewControllerHandleTopLevelWindowProc(
          controller_, hwnd, message, wparam, lparam, &result)) {
    return result;
  }
  return std::nullopt;
}

}  // namespace flutter
