#include "windows_notification/windows_notification_plugin_c_api.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void WindowsNotificationPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar,
                                         "WindowsNotificationPluginCApi");
}
