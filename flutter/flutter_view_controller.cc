/*
 * Builds a Flutter engine from a project's settings and hands it to a view controller, whose
 * engine and view handles are then wrapped for callers. Construction can stop at either creation
 * step, which leaves the wrappers null, so the later calls check the controller handle first.
 */
#include "flutter/flutter_view_controller.h"

#include <string>
#include <vector>

namespace flutter {
namespace {

FlutterDesktopEngineRef CreateEngine(const EngineProject& project) {
  std::vector<const char*> arguments;
  for (const std::string& argument : project.dart_entrypoint_arguments()) {
    // Stores pointers, not copies: the strings must stay alive at least until
    // FlutterDesktopEngineCreate returns.
    arguments.push_back(argument.c_str());
  }
  FlutterDesktopEngineProperties properties{};
  properties.assets_path = project.assets_path().c_str();
  properties.icu_data_path = project.icu_data_path().c_str();
  properties.aot_library_path = project.aot_library_path().c_str();
  properties.dart_entrypoint = project.dart_entrypoint().c_str();
  properties.dart_entrypoint_argc = static_cast<int>(arguments.size());
  // With no arguments the engine gets a count of 0 and a null array, since data() of an empty
  // vector need not be null.
  properties.dart_entrypoint_argv =
      arguments.empty() ? nullptr : arguments.data();
  return FlutterDesktopEngineCreate(&properties);
}

}  // namespace

FlutterViewController::FlutterViewController(int width, int height,
                                             const EngineProject& project) {
  FlutterDesktopEngineRef engine = CreateEngine(project);
  if (engine == nullptr) return;
  // The controller takes the engine over, and destroys it when it fails.
  controller_ = FlutterDesktopViewControllerCreate(width, height, engine);
  // Nothing to release here: the failed call has already destroyed the engine.
  if (controller_ == nullptr) return;
  if (FlutterDesktopEngineRef running =
          FlutterDesktopViewControllerGetEngine(controller_)) {
    engine_ = std::make_unique<FlutterEngine>(running);
  }
  if (FlutterDesktopViewRef view =
          FlutterDesktopViewControllerGetView(controller_)) {
    view_ = std::make_unique<FlutterView>(view);
  }
}

FlutterViewController::~FlutterViewController() {
  // The engine goes first; the wrappers then only let go of their references.
  if (controller_ != nullptr) FlutterDesktopViewControllerDestroy(controller_);
}

void FlutterViewController::ForceRedraw() {
  if (controller_ == nullptr) return;
  FlutterDesktopViewControllerForceRedraw(controller_);
}

std::optional<LRESULT> FlutterViewController::HandleTopLevelWindowProc(
    HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Only read when the call reports the message as consumed. A consumed message with result 0
  // returns an optional holding 0, which differs from nullopt.
  LRESULT result = 0;
  if (controller_ != nullptr &&
      FlutterDesktopViewControllerHandleTopLevelWindowProc(
          controller_, window, message, wparam, lparam, &result)) {
    return result;
  }
  return std::nullopt;
}

}  // namespace flutter
