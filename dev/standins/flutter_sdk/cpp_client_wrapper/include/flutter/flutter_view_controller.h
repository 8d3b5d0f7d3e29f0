#ifndef BRENVO_STANDIN_WRAPPER_FLUTTER_VIEW_CONTROLLER_H_
#define BRENVO_STANDIN_WRAPPER_FLUTTER_VIEW_CONTROLLER_H_

#include <flutter_windows.h>

#include <memory>
#include <optional>

#include "dart_project.h"
#include "flutter_engine.h"
#include "flutter_view.h"

namespace flutter {

// An engine for a project with a view of it; destroying the controller shuts
// both down. Platform thread only.
class FlutterViewController {
 public:
  // The view is a child window of `width` by `height` physical pixels. When
  // it cannot be made, view() stays null.
  FlutterViewController(int width, int height, const DartProject& project);
  virtual ~FlutterViewController();

  FlutterViewController(FlutterViewController const&) = delete;
  FlutterViewController& operator=(FlutterViewController const&) = delete;

  FlutterViewId view_id() const;

  FlutterEngine* engine() const { return engine_.get(); }
  FlutterView* view() const { return view_.get(); }

  // Requests a frame now.
  void ForceRedraw();

  // Offers a top-level window message to the engine and its plugins; a result
  // means they consumed it.
  std::optional<LRESULT> HandleTopLevelWindowProc(HWND hwnd, UINT message,
                                                  WPARAM wparam, LPARAM lparam);

 private:
  std::shared_ptr<FlutterEngine> engine_;
  FlutterDesktopViewControllerRef controller_ = nullptr;
  std::unique_ptr<FlutterView> view_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_FLUTTER_VIEW_CONTROLLER_H_
