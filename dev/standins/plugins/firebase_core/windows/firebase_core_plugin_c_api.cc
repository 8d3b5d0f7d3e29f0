#include "firebase_core/firebase_core_plugin_c_api.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "FirebaseCorePluginCApi");
}
