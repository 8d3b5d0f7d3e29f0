#ifndef FLUTTER_FLUTTER_ENGINE_H_
#define FLUTTER_FLUTTER_ENGINE_H_

#include <functional>
#include <string>

#include "flutter/binary_messenger.h"
#include "flutter/engine_messenger.h"
#include "flutter/flutter_windows_api.h"

namespace flutter {

// The running engine of a view controller, which owns it. Main thread only.
class FlutterEngine {
 public:
  explicit FlutterEngine(FlutterDesktopEngineRef engine);
  FlutterEngine(const FlutterEngine&) = delete;
  FlutterEngine& operator=(const FlutterEngine&) = delete;

  // The registrar a plugin of that name registers with.
  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) const;

  // The messenger the method channels talk through.
  BinaryMessenger* messenger() { return &messenger_; }

  // Runs `callback` once, on the main thread, after the next frame is drawn;
  // replaces a callback that has not run yet.
  void SetNextFrameCallback(std::function<void()> callback);

  void ReloadSystemFonts();

 private:
  static void OnNextFrame(void* user_data);

  FlutterDesktopEngineRef engine_;
  EngineMessenger messenger_;
  std::function<void()> next_frame_callback_;
};

}  // namespace flutter

#endif  // FLUTTER_FLUTTER_ENGINE_H_
