#include "runner/registrar_lookups.h"

#include <flutter_plugin_registrar.h>

#include <cstddef>

namespace brenvo {
namespace {

// Passes the registrant's lookups on to the engine, with the lookup-only
// names in their sorted places among them.
class LookupOnlyRegistry : public flutter::PluginRegistry {
 public:
  LookupOnlyRegistry(flutter::PluginRegistry* engine,
                     const std::vector<std::string>& lookup_only)
      : engine_(engine), lookup_only_(lookup_only) {}

  FlutterDesktopPluginRegistrarRef GetRegistrarForPlugin(
      const std::string& plugin_name) override {
    LookUpUntil(&plugin_name);
    return engine_->GetRegistrarForPlugin(plugin_name);
  }

  // Those that sort after every registrar of the registrant.
  void LookUpRest() { LookUpUntil(nullptr); }

 private:
  // The lookup-only names still due that sort before `next` (all, for null).
  void LookUpUntil(const std::string* next) {
    while (due_ < lookup_only_.size() &&
           (next == nullptr || lookup_only_[due_] < *next)) {
      engine_->GetRegistrarForPlugin(lookup_only_[due_]);
      ++due_;
    }
  }

  flutter::PluginRegistry* engine_;
  const std::vector<std::string>& lookup_only_;
  std::size_t due_ = 0;
};

}  // namespace

void RegisterWithLookups(flutter::PluginRegistry* engine, Registrant registrant,
                         const std::vector<std::string>& lookup_only) {
  LookupOnlyRegistry registry(engine, lookup_only);
  registrant(&registry);
  registry.LookUpRest();
}

}  // namespace brenvo
