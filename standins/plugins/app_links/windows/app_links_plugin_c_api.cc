#include "app_links/app_links_plugin_c_api.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void AppLinksPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "AppLinksPluginCApi");
}
