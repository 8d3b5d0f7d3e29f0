#include "window_manager/window_manager_plugin.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void WindowManagerPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "WindowManagerPlugin");
}
