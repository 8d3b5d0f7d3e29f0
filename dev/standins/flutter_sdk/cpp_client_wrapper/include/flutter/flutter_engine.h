#ifndef BRENVO_STANDIN_WRAPPER_FLUTTER_ENGINE_H_
#define BRENVO_STANDIN_WRAPPER_FLUTTER_ENGINE_H_

#include <flutter_windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "binary_messenger.h"
#include "dart_project.h"
#include "plugin_registrar.h"
#include "plugin_registry.h"

namespace flutter {

class BinaryMessengerImpl;

// A Flutter engine for a project, running headless until a view controller
// takes it over. Platform thread only, unless said otherwise.
class FlutterEngine : public PluginRegistry {
 public:
  explicit FlutterEngine(const DartProject& project);
  virtual ~FlutterEngine();

  FlutterEngine(FlutterEngine const&) = delete;
  FlutterEngine& operator=(FlutterEngine const&) = delete;

  // Starts the project's entry point; false when the engine could not be
  // created or has run before.
  bool Run();
  // Deprecated: the entry point belongs in the DartProject.
  bool Run(const char* entry_point);

  void ShutDown();

  // Deprecated: the engine runs through the window's message dispatch.
  std::chrono::nanoseconds ProcessMessages();

  void ReloadSystemFonts();
  void ReloadPlatformBrightness();

  // Null without an engine.
  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) override;

  BinaryMessenger* messenger();

  // Runs `callback` once, on the platform thread, after the next frame.
  void SetNextFrameCallback(std::function<void()> callback);

  // Lifecycle input from windows that are not Flutter's; a result means the
  // engine consumed the message.
  std::optional<LRESULT> ProcessExternalWindowMessage(HWND hwnd, UINT message,
                                                      WPARAM wparam,
                                                      LPARAM lparam);

  // Any thread: runs `callback` once on the platform thread.
  void PostPlatformThreadTask(std::function<void()> callback);
  // Any thread.
  bool IsPlatformThread();

  // The caller releases the adapter.
  bool GetGraphicsAdapter(IDXGIAdapter** adapter_out) {
    return FlutterDesktopEngineGetGraphicsAdapter(engine_, adapter_out);
  }

 private:
  // The controller owns the C engine it is handed.
  friend class FlutterViewController;

  // Hands the C engine over; this object no longer destroys it.
  FlutterDesktopEngineRef RelinquishEngine();

  FlutterDesktopEngineRef engine_ = nullptr;
  std::unique_ptr<BinaryMessengerImpl> messenger_;
  bool owns_engine_ = true;
  bool has_been_run_ = false;
  std::function<void()> next_frame_callback_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_FLUTTER_ENGINE_H_
