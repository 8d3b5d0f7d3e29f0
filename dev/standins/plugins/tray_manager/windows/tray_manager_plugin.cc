#include "tray_manager/tray_manager_plugin.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void TrayManagerPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "TrayManagerPlugin");
}
