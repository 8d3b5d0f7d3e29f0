#include "app_links/app_links_plugin_c_api.h"

#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/standard_method_codec.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/common/app_link_format.h"
#include "standins/plugins/standin_plugin/standin_plugin.h"

namespace {

// A second start's arguments arrive as WM_COPYDATA (SendAppLink) and go on
// to the interface; the message is answered TRUE once they are taken.
flutter::WindowProcDelegate TakeAppLinks(
    flutter::PluginRegistrarWindows* registrar) {
  flutter::BinaryMessenger* messenger = registrar->messenger();
  return [messenger](HWND, UINT message, WPARAM,
                     LPARAM lparam) -> std::optional<LRESULT> {
    if (message != WM_COPYDATA) return std::nullopt;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (data == nullptr || data->dwData != standins::kAppLinkMagic) {
      return std::nullopt;
    }
    std::optional<std::vector<std::string>> args =
        standins::DecodeAppLink(data->lpData, data->cbData);
    if (!args) return LRESULT{FALSE};
    flutter::EncodableList list;
    for (const std::string& arg : *args) list.emplace_back(arg);
    flutter::MethodChannel<flutter::EncodableValue>(
        messenger, standins::kAppLinkChannel,
        &flutter::StandardMethodCodec::GetInstance())
        .InvokeMethod(standins::kAppLinkMethod,
                      std::make_unique<flutter::EncodableValue>(list));
    return LRESULT{TRUE};
  };
}

}  // namespace

void AppLinksPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "AppLinksPluginCApi",
                                         TakeAppLinks);
}
