#ifndef FLUTTER_FLUTTER_VIEW_CONTROLLER_H_
#define FLUTTER_FLUTTER_VIEW_CONTROLLER_H_

#include <memory>
#include <optional>

#include "flutter/engine_project.h"
#include "flutter/flutter_engine.h"
#include "flutter/flutter_view.h"
#include "flutter/flutter_windows_api.h"

namespace flutter {

// Starts an engine for a project and a view of it; destroying the controller
// shuts both down. Main thread only.
class FlutterViewController {
 public:
  // The view is a child window of `width` by `height` physical pixels.
  FlutterViewController(int width, int height, const EngineProject& project);
  ~FlutterViewController();
  FlutterViewController(const FlutterViewController&) = delete;
  FlutterViewController& operator=(const FlutterViewController&) = delete;

  // Null when the engine or the view could not be created.
  FlutterEngine* engine() const { return engine_.get(); }
  FlutterView* view() const { return view_.get(); }

  // Makes the engine draw a frame now.
  void ForceRedraw();

  // Offers a top-level window message to the view and its plugins; a result
  // means they consumed the message.
  std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message,
                                                  WPARAM wparam, LPARAM lparam);

 private:
  FlutterDesktopViewControllerRef controller_ = nullptr;
  std::unique_ptr<FlutterEngine> engine_;
  std::unique_ptr<FlutterView> view_;
};

}  // namespace flutter

#endif  // FLUTTER_FLUTTER_VIEW_CONTROLLER_H_
