#ifndef BRENVO_STANDIN_WRAPPER_PLUGIN_REGISTRAR_H_
#define BRENVO_STANDIN_WRAPPER_PLUGIN_REGISTRAR_H_

#include <flutter_plugin_registrar.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "binary_messenger.h"
#include "texture_registrar.h"

namespace flutter {

// A plugin object, kept alive by the registrar it was added to.
class Plugin {
 public:
  virtual ~Plugin() = default;
};

// One plugin's view of the engine: its messenger and texture registrar, and
// the plugin objects to keep alive until the engine shuts down.
class PluginRegistrar {
 public:
  explicit PluginRegistrar(FlutterDesktopPluginRegistrarRef core_registrar);
  virtual ~PluginRegistrar();

  PluginRegistrar(PluginRegistrar const&) = delete;
  PluginRegistrar& operator=(PluginRegistrar const&) = delete;

  BinaryMessenger* messenger() { return messenger_.get(); }
  TextureRegistrar* texture_registrar() { return texture_registrar_.get(); }

  void AddPlugin(std::unique_ptr<Plugin> plugin);

 protected:
  FlutterDesktopPluginRegistrarRef registrar() const { return registrar_; }

  // Destroys the plugins now; a subclass calls it first in its destructor,
  // since plugins may use what the subclass holds.
  void ClearPlugins();

 private:
  FlutterDesktopPluginRegistrarRef registrar_;
  std::unique_ptr<BinaryMessenger> messenger_;
  std::unique_ptr<TextureRegistrar> texture_registrar_;
  std::set<std::unique_ptr<Plugin>> plugins_;
};

// The one wrapper object per C registrar, created on first request and
// destroyed when the engine destroys the registrar.
class PluginRegistrarManager {
 public:
  static PluginRegistrarManager* GetInstance();

  PluginRegistrarManager(PluginRegistrarManager const&) = delete;
  PluginRegistrarManager& operator=(PluginRegistrarManager const&) = delete;

  // T is PluginRegistrar or a subclass of it; every request for one C
  // registrar must name the same T.
  template <class T>
  T* GetRegistrar(FlutterDesktopPluginRegistrarRef registrar_ref) {
    auto found = registrars_.find(registrar_ref);
    if (found == registrars_.end()) {
      found =
          registrars_.emplace(registrar_ref, std::make_unique<T>(registrar_ref))
              .first;
      FlutterDesktopPluginRegistrarSetDestructionHandler(
          registrar_ref, &PluginRegistrarManager::OnRegistrarDestroyed);
    }
    return static_cast<T*>(found->second.get());
  }

  // Destroys every wrapper (for tests).
  void Reset() { registrars_.clear(); }

 private:
  PluginRegistrarManager();

  static void OnRegistrarDestroyed(FlutterDesktopPluginRegistrarRef registrar);

  std::map<FlutterDesktopPluginRegistrarRef, std::unique_ptr<PluginRegistrar>>
      registrars_;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_PLUGIN_REGISTRAR_H_
