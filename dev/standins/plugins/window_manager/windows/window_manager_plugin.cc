#include "window_manager/window_manager_plugin.h"

#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <windows.h>

#include <memory>

#include "standins/plugins/standin_plugin/standin_plugin.h"

namespace {

constexpr char kChannel[] = "window_manager";

// "destroy" ends the message loop with a quit message, as the genuine
// plugin does: no WM_CLOSE and no WM_DESTROY come first.
flutter::WindowProcDelegate ServeWindowCommands(
    flutter::PluginRegistrarWindows* registrar) {
  standin_plugins::ServeMethodCalls(
      registrar, kChannel,
      [](const flutter::MethodCall<flutter::EncodableValue>& call,
         std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>>
             result) {
        if (call.method_name() == "destroy") {
          PostQuitMessage(0);
          result->Success();
        } else {
          result->NotImplemented();
        }
      });
  return nullptr;  // watches the window, handling nothing
}

}  // namespace

void WindowManagerPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "WindowManagerPlugin",
                                         ServeWindowCommands);
}
