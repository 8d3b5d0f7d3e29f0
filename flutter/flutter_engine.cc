/*
 * Forwards to the engine's C interface and adds a C++ callback for the next frame. The engine is
 * given `this` as user data, so this object must stay alive until a requested frame has been
 * reported.
 */
#include "flutter/flutter_engine.h"

#include <utility>

namespace flutter {

FlutterEngine::FlutterEngine(FlutterDesktopEngineRef engine)
    : engine_(engine), messenger_(FlutterDesktopEngineGetMessenger(engine)) {}

FlutterDesktopPluginRegistrarRef FlutterEngine::GetRegistrarForPlugin(
    const std::string& plugin_name) const {
  return FlutterDesktopEngineGetPluginRegistrar(engine_, plugin_name.c_str());
}

void FlutterEngine::SetNextFrameCallback(std::function<void()> callback) {
  // Stored before the engine is asked, so OnNextFrame finds it.
  next_frame_callback_ = std::move(callback);
  FlutterDesktopEngineSetNextFrameCallback(engine_, &FlutterEngine::OnNextFrame,
                                           this);
}

void FlutterEngine::ReloadSystemFonts() {
  FlutterDesktopEngineReloadSystemFonts(engine_);
}

void FlutterEngine::OnNextFrame(void* user_data) {
  auto* engine = static_cast<FlutterEngine*>(user_data);
  // One shot: taken out before it runs, so it may set a new one.
  std::function<void()> callback = std::move(engine->next_frame_callback_);
  // A moved-from std::function has an unspecified state; clearing it leaves the slot empty before
  // the callback runs.
  engine->next_frame_callback_ = nullptr;
  if (callback) callback();
}

}  // namespace flutter
