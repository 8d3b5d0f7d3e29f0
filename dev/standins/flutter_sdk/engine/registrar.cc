// Plugin registrars: a plugin's view of the engine (messenger, textures, the
// implicit view, top-level window hooks) and its end at engine shutdown.

#include <algorithm>
#include <utility>

#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {

void RunDestructionHandlers(FlutterDesktopEngineRef engine) {
  if (!engine->registrar) return;
  FlutterDesktopPluginRegistrarRef registrar = engine->registrar.get();
  std::vector<FlutterDesktopOnPluginRegistrarDestroyed> handlers;
  handlers.swap(registrar->destruction_handlers);  // once only
  // A handler may call back into the engine (unregister its hooks, say).
  for (FlutterDesktopOnPluginRegistrarDestroyed handler : handlers) {
    handler(registrar);
  }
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
  if (registrar == nullptr || callback == nullptr) return;
  auto& handlers = registrar->destruction_handlers;
  if (std::find(handlers.begin(), handlers.end(), callback) == handlers.end()) {
    handlers.push_back(callback);
  }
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

// Known by function: the registrar is shared, and plugins in separate
// libraries each bring their own wrapper's function.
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
