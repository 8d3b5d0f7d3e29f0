#include "screen_retriever/screen_retriever_plugin.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void ScreenRetrieverPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "ScreenRetrieverPlugin");
}
