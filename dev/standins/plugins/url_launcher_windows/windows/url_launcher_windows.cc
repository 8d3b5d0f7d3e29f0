#include "url_launcher_windows/url_launcher_windows.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void UrlLauncherWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "UrlLauncherWindows");
}
