// FlutterEngine over the engine's C functions.

#include "include/flutter/flutter_engine.h"

#include <flutter_windows.h>

#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "binary_messenger_impl.h"

namespace flutter {
namespace {

// The C enums have unscoped enumerators of their own names.
FlutterDesktopGpuPreference ToC(GpuPreference preference) {
  switch (preference) {
    case GpuPreference::LowPowerPreference:
      return ::LowPowerPreference;
    case GpuPreference::HighPerformancePreference:
      return ::HighPerformancePreference;
    case GpuPreference::NoPreference:
      break;
  }
  return ::NoPreference;
}

FlutterDesktopUIThreadPolicy ToC(UIThreadPolicy policy) {
  switch (policy) {
    case UIThreadPolicy::RunOnPlatformThread:
      return ::RunOnPlatformThread;
    case UIThreadPolicy::RunOnSeparateThread:
      return ::RunOnSeparateThread;
    case UIThreadPolicy::Default:
      break;
  }
  return ::Default;
}

FlutterDesktopAccessibilityMode ToC(AccessibilityMode mode) {
  switch (mode) {
    case AccessibilityMode::IAccessible:
      return ::IAccessibleMode;
    case AccessibilityMode::IAccessibleEx:
      return ::IAccessibleExMode;
    case AccessibilityMode::Default:
      break;
  }
  return ::DefaultAccessibilityMode;
}

FlutterDesktopImpellerSwitch ToC(ImpellerSwitch impeller_switch) {
  switch (impeller_switch) {
    case ImpellerSwitch::Enabled:
      return ::EnabledImpeller;
    case ImpellerSwitch::Disabled:
      return ::DisabledImpeller;
    case ImpellerSwitch::Default:
      break;
  }
  return ::DefaultImpeller;
}

}  // namespace

FlutterEngine::FlutterEngine(const DartProject& project) {
  // The C struct points into the project and this vector; both outlive the
  // call, which copies what it keeps.
  std::vector<const char*> arguments;
  for (const std::string& argument : project.dart_entrypoint_arguments()) {
    arguments.push_back(argument.c_str());
  }
  FlutterDesktopEngineProperties properties = {};
  properties.assets_path = project.assets_path().c_str();
  properties.icu_data_path = project.icu_data_path().c_str();
  properties.aot_library_path = project.aot_library_path().c_str();
  properties.dart_entrypoint = project.dart_entrypoint().c_str();
  properties.dart_entrypoint_argc = static_cast<int>(arguments.size());
  properties.dart_entrypoint_argv =
      arguments.empty() ? nullptr : arguments.data();
  properties.gpu_preference = ToC(project.gpu_preference());
  properties.ui_thread_policy = ToC(project.ui_thread_policy());
  properties.accessibility_mode = ToC(project.accessibility_mode());
  properties.impeller_switch = ToC(project.impeller_switch());
  properties.enable_flutter_gpu = project.enable_flutter_gpu();
  properties.program_cache_path = project.program_cache_path().empty()
                                      ? nullptr
                                      : project.program_cache_path().c_str();
  engine_ = FlutterDesktopEngineCreate(&properties);
  if (engine_ != nullptr) {
    messenger_ = std::make_unique<BinaryMessengerImpl>(
        FlutterDesktopEngineGetMessenger(engine_));
  }
}

FlutterEngine::~FlutterEngine() { ShutDown(); }

bool FlutterEngine::Run() { return Run(nullptr); }

bool FlutterEngine::Run(const char* entry_point) {
  if (engine_ == nullptr) {
    std::cerr << "error: cannot run an engine that failed to be created"
              << std::endl;
    return false;
  }
  if (has_been_run_) {
    std::cerr << "error: an engine runs only once" << std::endl;
    return false;
  }
  has_been_run_ = true;
  const bool started = FlutterDesktopEngineRun(engine_, entry_point);
  if (!started) std::cerr << "error: the engine did not start" << std::endl;
  return started;
}

void FlutterEngine::ShutDown() {
  if (engine_ != nullptr && owns_engine_) FlutterDesktopEngineDestroy(engine_);
  engine_ = nullptr;
}

std::chrono::nanoseconds FlutterEngine::ProcessMessages() {
  return std::chrono::nanoseconds(FlutterDesktopEngineProcessMessages(engine_));
}

void FlutterEngine::ReloadSystemFonts() {
  FlutterDesktopEngineReloadSystemFonts(engine_);
}

FlutterDesktopPluginRegistrarRef FlutterEngine::GetRegistrarForPlugin(
    const std::string& plugin_name) {
  if (engine_ == nullptr) {
    std::cerr << "error: no plugin registrar without an engine" << std::endl;
    return nullptr;
  }
  return FlutterDesktopEngineGetPluginRegistrar(engine_, plugin_name.c_str());
}

BinaryMessenger* FlutterEngine::messenger() { return messenger_.get(); }

void FlutterEngine::SetNextFrameCallback(std::function<void()> callback) {
  next_frame_callback_ = std::move(callback);
  FlutterDesktopEngineSetNextFrameCallback(
      engine_,
      [](void* user_data) {
        auto* self = static_cast<FlutterEngine*>(user_data);
        // One shot: taken out before it runs, so that it may set another.
        std::function<void()> callback = std::move(self->next_frame_callback_);
        self->next_frame_callback_ = nullptr;
        if (callback) callback();
      },
      this);
}

std::optional<LRESULT> FlutterEngine::ProcessExternalWindowMessage(
    HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (FlutterDesktopEngineProcessExternalWindowMessage(
          engine_, hwnd, message, wparam, lparam, &result)) {
    return result;
  }
  return std::nullopt;
}

void FlutterEngine::PostPlatformThreadTask(std::function<void()> callback) {
  // Owned by the engine until the task runs or is dropped at shutdown.
  auto task = std::make_unique<std::function<void()>>(std::move(callback));
  FlutterDesktopEnginePostPlatformThreadTask(
      engine_,
      [](void* user_data) {
        std::unique_ptr<std::function<void()>> task(
            static_cast<std::function<void()>*>(user_data));
        if (*task) (*task)();
      },
      [](void* user_data) {
        std::unique_ptr<std::function<void()>> task(
            static_cast<std::function<void()>*>(user_data));
      },
      task.release());
}

bool FlutterEngine::IsPlatformThread() {
  return FlutterDesktopEngineIsPlatformThread(engine_);
}

FlutterDesktopEngineRef FlutterEngine::RelinquishEngine() {
  owns_engine_ = false;
  return engine_;
}

}  // namespace flutter
