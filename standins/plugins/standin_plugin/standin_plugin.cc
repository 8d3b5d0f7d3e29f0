#include "standins/plugins/standin_plugin/standin_plugin.h"

#include <flutter/plugin_registrar_windows.h>
#include <windows.h>

#include <memory>
#include <optional>

#include "standins/common/record_line.h"

namespace standin_plugins {
namespace {

// Kept as genuine plugins are: owned by the wrapper's registrar, and gone
// when the engine shuts down. Like many plugins it watches the top-level
// window; it handles no message.
class StandinPlugin : public flutter::Plugin {
 public:
  explicit StandinPlugin(flutter::PluginRegistrarWindows* registrar)
      : registrar_(registrar),
        window_proc_id_(registrar->RegisterTopLevelWindowProcDelegate(
            [](HWND, UINT, WPARAM, LPARAM) {
              return std::optional<LRESULT>();
            })) {}

  // Uses registrar_, so the registrar must still be usable while its plugins are destroyed.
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
                           const char* name) {
  standins::RecordLine(L"BRENVO_PLUGIN_LOG", name);
  if (registrar == nullptr) return;
  auto* windows_registrar =
      flutter::PluginRegistrarManager::GetInstance()
          ->GetRegistrar<flutter::PluginRegistrarWindows>(registrar);
  windows_registrar->AddPlugin(
      std::make_unique<StandinPlugin>(windows_registrar));
}

}  // namespace standin_plugins
