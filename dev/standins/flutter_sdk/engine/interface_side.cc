// What the interface driver, standing in for the interface, makes of the
// messages the host sends it: a second start's link from the app-links
// plugin becomes a "link" event; everything else only reaches the log.

#include <flutter/encodable_value.h>
#include <flutter/standard_method_codec.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/common/app_link_format.h"
#include "standins/flutter_sdk/engine/engine_log.h"
#include "standins/flutter_sdk/engine/internal.h"

namespace standin_engine {
namespace {

// The link's arguments, or nothing when the call is not one.
std::optional<std::vector<std::string>> DecodeLink(const uint8_t* message,
                                                   size_t size) {
  std::unique_ptr<flutter::MethodCall<flutter::EncodableValue>> call =
      flutter::StandardMethodCodec::GetInstance().DecodeMethodCall(message,
                                                                   size);
  if (!call || call->method_name() != standins::kAppLinkMethod) {
    return std::nullopt;
  }
  const auto* list = std::get_if<flutter::EncodableList>(call->arguments());
  if (list == nullptr) return std::nullopt;
  std::vector<std::string> args;
  for (const flutter::EncodableValue& value : *list) {
    const auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return std::nullopt;
    args.push_back(*text);
  }
  return args;
}

}  // namespace

void ReceiveOnInterfaceSide(FlutterDesktopEngineRef engine,
                            const std::string& channel, const uint8_t* message,
                            size_t size) {
  if (channel != standins::kAppLinkChannel) return;
  std::optional<std::vector<std::string>> args = DecodeLink(message, size);
  if (!args) {
    LogEvent("link_malformed");
    return;
  }
  nlohmann::ordered_json event = Event("link");
  event["args"] = *args;
  LogEvent(event);
  FlutterDesktopViewControllerRef controller = engine->controller;
  if (controller != nullptr && controller->session) {
    controller->session->ReportLink(*args);
  }
}

}  // namespace standin_engine
