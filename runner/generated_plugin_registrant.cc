/*
 * Fetches registrars from the engine by name and passes them to the plugins' registration
 * functions, in one straight run. Each registrar is fetched just before the call that uses it, and
 * no result is checked here. The compiler cannot match a name string against the function beside
 * it, so change the two together.
 */
#include "runner/generated_plugin_registrant.h"

#include "standins/plugins/plugin_registrants.h"

namespace brenvo {

void RegisterAllPlugins(flutter::FlutterEngine* engine) {
  // The names run in sorted order, the one that is only looked up included.
  AppLinksPluginCApiRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("AppLinksPluginCApi"));
  ConnectivityPlusWindowsPluginRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("ConnectivityPlusWindowsPlugin"));
  FileSelectorWindowsRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("FileSelectorWindows"));
  FirebaseCorePluginCApiRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("FirebaseCorePluginCApi"));
  FlutterSecureStorageWindowsPluginRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("FlutterSecureStorageWindowsPlugin"));
  PermissionHandlerWindowsPluginRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("PermissionHandlerWindowsPlugin"));
  ScreenRetrieverPluginRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("ScreenRetrieverPlugin"));
  // Looked up only: this plugin has nothing to register on Windows.
  engine->GetRegistrarForPlugin("SentryFlutterPlugin");
  TrayManagerPluginRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("TrayManagerPlugin"));
  UrlLauncherWindowsRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("UrlLauncherWindows"));
  WindowManagerPluginRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("WindowManagerPlugin"));
  // Sorts after WindowManagerPlugin because "M" comes before "s" in byte order.
  WindowsNotificationPluginCApiRegisterWithRegistrar(
      engine->GetRegistrarForPlugin("WindowsNotificationPluginCApi"));
}

}  // namespace brenvo
