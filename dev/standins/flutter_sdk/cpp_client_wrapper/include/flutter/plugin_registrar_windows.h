#ifndef BRENVO_STANDIN_WRAPPER_PLUGIN_REGISTRAR_WINDOWS_H_
#define BRENVO_STANDIN_WRAPPER_PLUGIN_REGISTRAR_WINDOWS_H_

#include <flutter_windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "flutter_view.h"
#include "plugin_registrar.h"

namespace flutter {

// Sees a top-level window message before the application; a result consumes
// it.
using WindowProcDelegate = std::function<std::optional<LRESULT>(
    HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)>;

// A plugin registrar with what only Windows has: the views and the top-level
// window's messages.
class PluginRegistrarWindows : public PluginRegistrar {
 public:
  explicit PluginRegistrarWindows(
      FlutterDesktopPluginRegistrarRef core_registrar)
      : PluginRegistrar(core_registrar) {
    FlutterDesktopViewRef implicit_view =
        FlutterDesktopPluginRegistrarGetView(core_registrar);
    if (implicit_view) {
      implicit_view_ = std::make_unique<FlutterView>(implicit_view);
    }
  }

  virtual ~PluginRegistrarWindows() {
    // Plugins may use the view or the delegates: they go first.
    ClearPlugins();
    // The engine must not call into a registrar that is gone.
    if (!window_proc_delegates_.empty()) {
      FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
          registrar(), &PluginRegistrarWindows::OnTopLevelWindowProc);
    }
  }

  PluginRegistrarWindows(PluginRegistrarWindows const&) = delete;
  PluginRegistrarWindows& operator=(PluginRegistrarWindows const&) = delete;

  // Deprecated: GetViewById. Null without an implicit view.
  FlutterView* GetView() { return implicit_view_.get(); }

  // Null for an unknown id.
  std::shared_ptr<FlutterView> GetViewById(FlutterViewId view_id) const {
    FlutterDesktopViewRef view =
        FlutterDesktopPluginRegistrarGetViewById(registrar(), view_id);
    if (!view) return nullptr;
    return std::make_shared<FlutterView>(view);
  }

  // Ids start at 1. The first delegate that returns a result wins.
  int RegisterTopLevelWindowProcDelegate(WindowProcDelegate delegate) {
    if (window_proc_delegates_.empty()) {
      FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
          registrar(), &PluginRegistrarWindows::OnTopLevelWindowProc, this);
    }
    const int id = next_window_proc_delegate_id_++;
    window_proc_delegates_.emplace(id, std::move(delegate));
    return id;
  }

  void UnregisterTopLevelWindowProcDelegate(int proc_id) {
    if (window_proc_delegates_.erase(proc_id) == 0) return;
    if (window_proc_delegates_.empty()) {
      FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
          registrar(), &PluginRegistrarWindows::OnTopLevelWindowProc);
    }
  }

 private:
  static bool OnTopLevelWindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                   LPARAM lparam, void* user_data,
                                   LRESULT* result) {
    auto* self = static_cast<PluginRegistrarWindows*>(user_data);
    for (const auto& entry : self->window_proc_delegates_) {
      std::optional<LRESULT> handled =
          entry.second(hwnd, message, wparam, lparam);
      if (handled) {
        *result = *handled;
        return true;
      }
    }
    return false;
  }

  std::unique_ptr<FlutterView> implicit_view_;
  std::map<int, WindowProcDelegate> window_proc_delegates_;
  int next_window_proc_delegate_id_ = 1;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_PLUGIN_REGISTRAR_WINDOWS_H_
