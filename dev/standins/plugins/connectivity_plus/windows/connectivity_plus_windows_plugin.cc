#include "connectivity_plus/connectivity_plus_windows_plugin.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void ConnectivityPlusWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar,
                                         "ConnectivityPlusWindowsPlugin");
}
