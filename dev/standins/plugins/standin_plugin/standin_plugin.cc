#include "standins/plugins/standin_plugin/standin_plugin.h"

#include <flutter/plugin_registrar_windows.h>
#include <flutter/standard_method_codec.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <utility>

#include "standins/common/record_line.h"

namespace standin_plugins {
namespace {

// Kept as genuine plugins are: owned by the wrapper's registrar, and gone
// when the engine shuts down. Like many plugins it watches the top-level
// window.
class StandinPlugin : public flutter::Plugin {
 public:
  StandinPlugin(flutter::PluginRegistrarWindows* registrar,
                flutter::WindowProcDelegate window_proc)
      : registrar_(registrar),
        window_proc_id_(registrar->RegisterTopLevelWindowProcDelegate(
            std::move(window_proc))) {}

  ~StandinPlugin() override {
    registrar_->UnregisterTopLevelWindowProcDelegate(window_proc_id_);
  }

  StandinPlugin(const StandinPlugin&) = delete;
  StandinPlugin& operator=(const StandinPlugin&) = delete;

 private:
  flutter::PluginRegistrarWindows* registrar_;
  int window_proc_id_;
};

}  // namespace

void RegisterStandinPlugin(FlutterDesktopPluginRegistrarRef registrar,
                           const char* name,
                           const WindowProcFactory& window_proc) {
  standins::RecordLine(L"BRENVO_PLUGIN_LOG", name);
  if (registrar == nullptr) return;
  auto* windows_registrar =
      flutter::PluginRegistrarManager::GetInstance()
          ->GetRegistrar<flutter::PluginRegistrarWindows>(registrar);
  flutter::WindowProcDelegate delegate =
      window_proc ? window_proc(windows_registrar) : nullptr;
  if (!delegate) {
    delegate = [](HWND, UINT, WPARAM, LPARAM) {
      return std::optional<LRESULT>();
    };
  }
  windows_registrar->AddPlugin(
      std::make_unique<StandinPlugin>(windows_registrar, std::move(delegate)));
}

void ServeMethodCalls(
    flutter::PluginRegistrarWindows* registrar, const char* channel,
    flutter::MethodCallHandler<flutter::EncodableValue> handler) {
  // The handler stays registered on the messenger after the channel object
  // is gone.
  flutter::MethodChannel<flutter::EncodableValue>(
      registrar->messenger(), channel,
      &flutter::StandardMethodCodec::GetInstance())
      .SetMethodCallHandler(std::move(handler));
}

}  // namespace standin_plugins
