#ifndef BRENVO_STANDIN_WRAPPER_PLUGIN_REGISTRY_H_
#define BRENVO_STANDIN_WRAPPER_PLUGIN_REGISTRY_H_

#include <flutter_plugin_registrar.h>

#include <string>

namespace flutter {

// What hands out the registrars plugins register with (the engine).
class PluginRegistry {
 public:
  PluginRegistry() = default;
  virtual ~PluginRegistry() = default;

  PluginRegistry(PluginRegistry const&) = delete;
  PluginRegistry& operator=(PluginRegistry const&) = delete;

  // The registrar of the plugin with this unique name.
  virtual FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) = 0;
};

}  // namespace flutter

#endif  // BRENVO_STANDIN_WRAPPER_PLUGIN_REGISTRY_H_
