#include "runner/plugin_registration.h"

#include <flutter_plugin_registrar.h>

#include <cstddef>
#include <iterator>
#include <string>

#include "flutter/generated_plugin_registrant.h"

namespace brenvo {
namespace {

// Registrars looked up with nothing registered, sorted: plugins without
// Windows code of their own, which the tool's registrant leaves out.
constexpr const char* kLookupOnly[] = {"SentryFlutterPlugin"};

// Passes the registrant's lookups on to the engine, each lookup-only name
// just before the first registrar that sorts after it: the tool lists its
// plugins sorted, so each lands where the registrant would have it.
class LookupOnlyRegistry : public flutter::PluginRegistry {
 public:
  explicit LookupOnlyRegistry(flutter::PluginRegistry* engine)
      : engine_(engine) {}

  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) override {
    LookUpUntil(&plugin_name);
    return engine_->GetRegistrarForPlugin(plugin_name);
  }

  // Those that sort after every plugin of the registrant.
  void LookUpRest() { LookUpUntil(nullptr); }

 private:
  // The lookup-only names that sort before `next` (all, for null).
  void LookUpUntil(const std::string* next) {
    while (pending_ < std::size(kLookupOnly) &&
           (next == nullptr || kLookupOnly[pending_] < *next)) {
      engine_->GetRegistrarForPlugin(kLookupOnly[pending_]);
      ++pending_;
    }
  }

  flutter::PluginRegistry* engine_;
  std::size_t pending_ = 0;
};

}  // namespace

void RegisterAllPlugins(flutter::PluginRegistry* engine) {
  LookupOnlyRegistry registry(engine);
  RegisterPlugins(&registry);
  registry.LookUpRest();
}

}  // namespace brenvo
