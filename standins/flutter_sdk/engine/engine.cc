// The engine: creation from the project's data paths, registrars, the
// messenger, the next-frame callback and font reloads.

#include <iostream>
#include <optional>
#include <utility>

#include "standins/common/environment.h"
#include "standins/flutter_windows/data_paths.h"
#include "standins/flutter_windows/engine_log.h"
#include "standins/flutter_windows/internal.h"

using standin_engine::Event;
using standin_engine::LogEvent;

namespace {

FlutterDesktopEngineRef Refuse(const std::string& reason) {
  std::cerr << "flutter_windows: the engine cannot start: " << reason
            << std::endl;
  nlohmann::ordered_json event = Event("engine_create_failed");
  event["reason"] = reason;
  LogEvent(event);
  return nullptr;
}

}  // namespace

FlutterDesktopEngineRef FlutterDesktopEngineCreate(
    const FlutterDesktopEngineProperties* properties) {
  if (standins::EnvironmentEquals(L"BRENVO_ENGINE_FAIL", L"engine")) {
    return Refuse("BRENVO_ENGINE_FAIL=engine");
  }
  if (properties == nullptr || properties->assets_path == nullptr ||
      properties->icu_data_path == nullptr ||
      properties->aot_library_path == nullptr) {
    return Refuse("a data path is missing from the properties");
  }
  std::optional<std::wstring> folder = standin_engine::ExecutableFolder();
  if (!folder) return Refuse("the executable's folder is unknown");

  auto engine = std::make_unique<FlutterDesktopEngine>();
  engine->assets_path =
      standin_engine::ResolveDataPath(*folder, properties->assets_path);
  engine->icu_data_path =
      standin_engine::ResolveDataPath(*folder, properties->icu_data_path);
  engine->aot_library_path =
      standin_engine::ResolveDataPath(*folder, properties->aot_library_path);
  // No data folder, or no flutter_assets in it: nothing to run.
  if (!standin_engine::IsFolder(engine->assets_path)) {
    return Refuse("no assets folder " + standins::ToUtf8(engine->assets_path));
  }

  std::vector<std::string> args;
  for (int i = 0; i < properties->dart_entrypoint_argc; ++i) {
    const char* arg = properties->dart_entrypoint_argv != nullptr
                          ? properties->dart_entrypoint_argv[i]
                          : nullptr;
    args.push_back(arg != nullptr ? arg : "");
  }
  engine->main_thread = GetCurrentThreadId();
  engine->messenger = new FlutterDesktopMessenger();
  engine->messenger->engine = engine.get();

  nlohmann::ordered_json event = Event("engine_create");
  event["assets_path"] = standins::ToUtf8(engine->assets_path);
  event["icu_data_path"] = standins::ToUtf8(engine->icu_data_path);
  event["aot_library_path"] = standins::ToUtf8(engine->aot_library_path);
  event["entrypoint"] =
      properties->dart_entrypoint != nullptr ? properties->dart_entrypoint : "";
  event["args"] = args;
  LogEvent(event);
  return engine.release();
}

bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine) {
  if (engine == nullptr) return false;
  // A controller's engine goes with the controller.
  if (engine->controller != nullptr) return false;
  LogEvent("engine_destroy");
  standin_engine::ShutDownEngine(engine);
  return true;
}

FlutterDesktopPluginRegistrarRef FlutterDesktopEngineGetPluginRegistrar(
    FlutterDesktopEngineRef engine, const char* plugin_name) {
  if (engine == nullptr || plugin_name == nullptr) return nullptr;
  nlohmann::ordered_json event = Event("registrar");
  event["name"] = plugin_name;
  LogEvent(event);
  auto& registrar = engine->registrars[plugin_name];
  if (!registrar) {
    registrar = std::make_unique<FlutterDesktopPluginRegistrar>();
    registrar->engine = engine;
    registrar->name = plugin_name;
  }
  return registrar.get();
}

FlutterDesktopMessengerRef FlutterDesktopEngineGetMessenger(
    FlutterDesktopEngineRef engine) {
  return engine != nullptr ? engine->messenger : nullptr;
}

void FlutterDesktopEngineSetNextFrameCallback(
    FlutterDesktopEngineRef engine, FlutterDesktopOnNextFrame callback,
    void* user_data) {
  if (engine == nullptr) return;
  engine->next_frame = callback;
  engine->next_frame_data = user_data;
}

void FlutterDesktopEngineReloadSystemFonts(FlutterDesktopEngineRef engine) {
  if (engine != nullptr) LogEvent("reload_fonts");
}

FlutterDesktopMessengerRef FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar) {
  return registrar != nullptr ? registrar->engine->messenger : nullptr;
}

FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetView(
    FlutterDesktopPluginRegistrarRef registrar) {
  if (registrar == nullptr || registrar->engine->controller == nullptr) {
    return nullptr;
  }
  return &registrar->engine->controller->view;
}
