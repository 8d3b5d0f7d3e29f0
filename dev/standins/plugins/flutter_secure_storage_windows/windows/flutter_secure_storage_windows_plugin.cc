#include "flutter_secure_storage_windows/flutter_secure_storage_windows_plugin.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void FlutterSecureStorageWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar,
                                         "FlutterSecureStorageWindowsPlugin");
}
