#include "file_selector_windows/file_selector_windows.h"

#include "standins/plugins/standin_plugin/standin_plugin.h"

void FileSelectorWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "FileSelectorWindows");
}
