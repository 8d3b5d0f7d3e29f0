#include "tray_manager/tray_manager_plugin.h"

#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "standins/common/record_line.h"
#include "standins/plugins/standin_plugin/standin_plugin.h"

namespace {

constexpr char kChannel[] = "tray_manager";
// The icon's callbacks, as the plugin's delegate would take them.
constexpr UINT kTrayCallbackMessage = WM_APP + 0x71;

// The notification-area icon of the top-level window. As with the genuine
// plugin, only the top-level window's WM_DESTROY and the "destroy" command
// remove it, never the plugin's going: a host that destroys the view before
// its window leaves the icon behind.
class TrayIcon {
 public:
  void Add(HWND owner) {
    if (added_) Remove("replaced");
    owner_ = owner;
    // Counted as there whatever the shell said, so that its removal is
    // still asked for and recorded.
    added_ = true;
    Show(nullptr);
  }

  // A new taskbar has no icons: the one that was there is added again.
  void AddAgain() {
    if (added_) Show("TaskbarCreated");
  }

  void Remove(const char* on) {
    if (!added_) return;
    NOTIFYICONDATAW data = Data();
    const bool ok = Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
    added_ = false;
    Record("remove", on, ok);
  }

  HWND owner() const { return owner_; }

 private:
  void Show(const char* on) const {
    NOTIFYICONDATAW data = Data();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wcscpy_s(data.szTip, L"Brenvo");
    Record("add", on, Shell_NotifyIconW(NIM_ADD, &data) != FALSE);
  }

  NOTIFYICONDATAW Data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner_;
    data.uID = 1;
    return data;
  }

  // One line of the engine's log (BRENVO_FLUTTER_LOG), among its events.
  static void Record(const char* action, const char* on, bool ok) {
    std::string line =
        std::string("{\"event\":\"tray_icon\",\"action\":\"") + action + "\"";
    if (on != nullptr) line += std::string(",\"on\":\"") + on + "\"";
    line += std::string(",\"shell\":") + (ok ? "true" : "false") + "}";
    standins::RecordLine(L"BRENVO_FLUTTER_LOG", line);
  }

  HWND owner_ = nullptr;
  bool added_ = false;
};

// "setIcon" shows the icon for the view's top-level window, looked up when
// asked (at registration the view has no host window yet); "destroy"
// removes it. The top-level window's WM_DESTROY removes it too. When the
// taskbar announces that it was created again (Explorer restarted), the
// icon is added again, as the genuine plugin does.
flutter::WindowProcDelegate ServeTray(
    flutter::PluginRegistrarWindows* registrar) {
  auto icon = std::make_shared<TrayIcon>();
  const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  standin_plugins::ServeMethodCalls(
      registrar, kChannel,
      [icon, registrar](
          const flutter::MethodCall<flutter::EncodableValue>& call,
          std::unique_ptr<flutter::MethodResult<flutter::EncodableValue>>
              result) {
        if (call.method_name() == "setIcon") {
          flutter::FlutterView* view = registrar->GetView();
          HWND root = view != nullptr
                          ? GetAncestor(view->GetNativeWindow(), GA_ROOT)
                          : nullptr;
          icon->Add(root);
          result->Success();
        } else if (call.method_name() == "destroy") {
          icon->Remove("destroy");
          result->Success();
        } else {
          result->NotImplemented();
        }
      });
  return [icon, taskbar_created](HWND window, UINT message, WPARAM,
                                 LPARAM) -> std::optional<LRESULT> {
    if (window != icon->owner()) return std::nullopt;
    if (message == WM_DESTROY) icon->Remove("WM_DESTROY");
    if (taskbar_created != 0 && message == taskbar_created) icon->AddAgain();
    return std::nullopt;
  };
}

}  // namespace

void TrayManagerPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  standin_plugins::RegisterStandinPlugin(registrar, "TrayManagerPlugin",
                                         ServeTray);
}
