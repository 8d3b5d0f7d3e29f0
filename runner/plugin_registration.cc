#include "runner/plugin_registration.h"

#include <string>
#include <vector>

#include "flutter/generated_plugin_registrant.h"
#include "runner/registrar_lookups.h"

namespace brenvo {

void RegisterAllPlugins(flutter::PluginRegistry* engine) {
  // The error-reporting plugin has no Windows code of its own, so the tool's
  // registrant leaves it out; its registrar is still looked up, and nothing
  // is registered with it.
  static const std::vector<std::string> kLookupOnly = {"SentryFlutterPlugin"};
  RegisterWithLookups(engine, RegisterPlugins, kLookupOnly);
}

}  // namespace brenvo
