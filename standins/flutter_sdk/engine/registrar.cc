// Plugin registrars: a plugin's view of the engine (messenger, textures, the
// implicit view, top-level window hooks) and its end at engine shutdown.

#include <algorithm>
#include <utility>

#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {

void RunDestructionHandlers(FlutterDesktopEngineRef engine) {
  std::vector<std::pair<FlutterDesktopPluginRegistrarRef,
                        FlutterDesktopOnPluginRegistrarDestroyed>>
      handlers;
  for (auto& entry : engine->registrars) {
    FlutterDesktopPluginRegistrarRef registrar = entry.second.get();
    if (registrar->destruction_handler == nullptr) continue;
    handlers.emplace_back(registrar, registrar->destruction_handler);
    registrar->destruction_handler = nullptr;  // once only
  }
  // A handler may call back into the engine (unregister its hooks, say).
  for (auto& [registrar, handler] : handlers) handler(registrar);
}

}  // namespace standin_engine

FlutterDesktopMessengerRef FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar) {
  return registrar != nullptr ? registrar->engine->messenger : nullptr;
}

FlutterDesktopTextureRegistrarRef FlutterDesktopRegistrarGetTextureRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  return registrar != nullptr ? &registrar->engine->texture_registrar : nullptr;
}

void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopOnPluginRegistrarDestroyed callback) {
  if (registrar != nullptr) registrar->destruction_handler = callback;
}

FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetView(
    FlutterDesktopPluginRegistrarRef registrar) {
  if (registrar == nullptr || registrar->engine->controller == nullptr) {
    return nullptr;
  }
  return &registrar->engine->controller->view;
}

// The only view is the implicit one, 0.
FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetViewById(
    FlutterDesktopPluginRegistrarRef registrar, FlutterDesktopViewId view_id) {
  return view_id == 0 ? FlutterDesktopPluginRegistrarGetView(registrar)
                      : nullptr;
}

// Known by registrar and function together: plugins in one library share
// their wrapper's function, each with a registrar of its own.
void FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopWindowProcCallback delegate, void* user_data) {
  if (registrar == nullptr || delegate == nullptr) return;
  // Registering again replaces the earlier registration and moves it last.
  FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(registrar,
                                                                    delegate);
  registrar->engine->window_proc_delegates.push_back(
      {registrar, delegate, user_data});
}

void FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopWindowProcCallback delegate) {
  if (registrar == nullptr) return;
  auto& delegates = registrar->engine->window_proc_delegates;
  delegates.erase(
      std::remove_if(delegates.begin(), delegates.end(),
                     [&](const FlutterDesktopEngine::WindowProcDelegate& d) {
                       return d.registrar == registrar &&
                              d.callback == delegate;
                     }),
      delegates.end());
}

bool FlutterDesktopPluginRegistrarGetGraphicsAdapter(
    FlutterDesktopPluginRegistrarRef registrar, IDXGIAdapter** adapter_out) {
  if (registrar == nullptr) {
    if (adapter_out != nullptr) *adapter_out = nullptr;
    return false;
  }
  return FlutterDesktopEngineGetGraphicsAdapter(registrar->engine, adapter_out);
}
