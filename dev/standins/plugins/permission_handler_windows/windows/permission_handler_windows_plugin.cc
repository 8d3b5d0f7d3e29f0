#include "permission_handler_windows/permission_handler_windows_plugin.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void PermissionHandlerWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar,
                                         "PermissionHandlerWindowsPlugin");
}
