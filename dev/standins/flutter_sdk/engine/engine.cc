// The engine: creation from the project's data paths, running, shutdown,
// registrars, the messenger, the next-frame callback and font reloads.

#include <iostream>
#include <optional>
#include <utility>

#include "standins/common/environment.h"
#include "standins/flutter_sdk/engine/data_paths.h"
#include "standins/flutter_sdk/engine/engine_log.h"
#include "standins/flutter_sdk/engine/internal.h"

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

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }

}  // namespace

namespace standin_engine {

void ShutDownEngine(FlutterDesktopEngineRef engine) {
  // Tasks still queued are cancelled while everything they may touch lives;
  // then the plugins go, while their messenger still reaches the engine.
  engine->tasks->Close();
  RunDestructionHandlers(engine);
  FlutterDesktopMessengerRef messenger = engine->messenger;
  std::map<uint64_t, FlutterDesktopEngine::Pending> dropped;
  {
    std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
    messenger->engine = nullptr;
    dropped.swap(engine->pending);
  }
  dropped.clear();  // outside the lock: a reply may be anything
  CloseTaskWindow(engine);
  FlutterDesktopMessengerRelease(messenger);
  delete engine;
}

}  // namespace standin_engine

// The properties struct has no size field: only the fields declared here
// are read, so a caller built with a newer, larger struct is served too.
FlutterDesktopEngineRef FlutterDesktopEngineCreate(
    const FlutterDesktopEngineProperties* properties) {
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
  if (!IsEmpty(properties->dart_entrypoint)) {
    engine->entrypoint = properties->dart_entrypoint;
  }

  std::vector<std::string> args;
  for (int i = 0; i < properties->dart_entrypoint_argc; ++i) {
    const char* arg = properties->dart_entrypoint_argv != nullptr
                          ? properties->dart_entrypoint_argv[i]
                          : nullptr;
    args.push_back(arg != nullptr ? arg : "");
  }
  engine->main_thread = GetCurrentThreadId();
  if (!standin_engine::OpenTaskWindow(engine.get())) {
    return Refuse("no task window");
  }
  engine->messenger = new FlutterDesktopMessenger();
  engine->messenger->engine = engine.get();

  nlohmann::ordered_json event = Event("engine_create");
  event["assets_path"] = standins::ToUtf8(engine->assets_path);
  event["icu_data_path"] = standins::ToUtf8(engine->icu_data_path);
  event["aot_library_path"] = standins::ToUtf8(engine->aot_library_path);
  event["entrypoint"] = engine->entrypoint;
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

bool FlutterDesktopEngineRun(FlutterDesktopEngineRef engine,
                             const char* entry_point) {
  if (engine == nullptr || engine->running) return false;
  // No data folder, or no flutter_assets in it: nothing to run. Creating
  // the engine does not look; running it does.
  if (!standin_engine::IsFolder(engine->assets_path)) {
    std::cerr << "flutter_windows: the engine cannot run: no assets folder "
              << standins::ToUtf8(engine->assets_path) << std::endl;
    return false;
  }
  // The entry point named here may only repeat the properties' one.
  if (!IsEmpty(entry_point)) {
    if (!engine->entrypoint.empty() && engine->entrypoint != entry_point) {
      return false;
    }
    engine->entrypoint = entry_point;
  }
  engine->running = true;
  return true;
}

uint64_t FlutterDesktopEngineProcessMessages(FlutterDesktopEngineRef engine) {
  // The engine's work arrives through the host's message dispatch.
  (void)engine;
  return 0;
}

void FlutterDesktopEngineReloadSystemFonts(FlutterDesktopEngineRef engine) {
  if (engine != nullptr) LogEvent("reload_fonts");
}

FlutterDesktopPluginRegistrarRef FlutterDesktopEngineGetPluginRegistrar(
    FlutterDesktopEngineRef engine, const char* plugin_name) {
  if (engine == nullptr || plugin_name == nullptr) return nullptr;
  nlohmann::ordered_json event = Event("registrar");
  event["name"] = plugin_name;
  LogEvent(event);
  // The name is only recorded: every plugin shares the one registrar.
  if (!engine->registrar) {
    engine->registrar = std::make_unique<FlutterDesktopPluginRegistrar>();
    engine->registrar->engine = engine;
  }
  return engine->registrar.get();
}

FlutterDesktopMessengerRef FlutterDesktopEngineGetMessenger(
    FlutterDesktopEngineRef engine) {
  return engine != nullptr ? engine->messenger : nullptr;
}

FlutterDesktopTextureRegistrarRef FlutterDesktopEngineGetTextureRegistrar(
    FlutterDesktopEngineRef engine) {
  return engine != nullptr ? &engine->texture_registrar : nullptr;
}

void FlutterDesktopEngineSetNextFrameCallback(FlutterDesktopEngineRef engine,
                                              VoidCallback callback,
                                              void* user_data) {
  if (engine == nullptr) return;
  engine->next_frame = callback;
  engine->next_frame_data = user_data;
}

bool FlutterDesktopEngineGetGraphicsAdapter(FlutterDesktopEngineRef engine,
                                            IDXGIAdapter** adapter_out) {
  // Nothing is rendered on a GPU here.
  (void)engine;
  if (adapter_out != nullptr) *adapter_out = nullptr;
  return false;
}

bool FlutterDesktopEngineProcessExternalWindowMessage(
    FlutterDesktopEngineRef engine, HWND hwnd, UINT msg, WPARAM wparam,
    LPARAM lparam, LRESULT* result) {
  // No application lifecycle is tracked, so no such message is consumed.
  (void)engine, (void)hwnd, (void)msg, (void)wparam, (void)lparam, (void)result;
  return false;
}
