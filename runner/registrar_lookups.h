#ifndef RUNNER_REGISTRAR_LOOKUPS_H_
#define RUNNER_REGISTRAR_LOOKUPS_H_

#include <flutter/plugin_registry.h>

#include <string>
#include <vector>

namespace brenvo {

// A registrant as the Flutter tool writes it: registers its plugins, sorted.
using Registrant = void (*)(flutter::PluginRegistry* registry);

// Runs `registrant` on `engine` and looks up each of `lookup_only` (sorted
// names of registrars nothing is registered with) just before the first of
// the registrant's registrars that sorts after it, or at the end: where the
// registrant would have it if it listed it.
void RegisterWithLookups(flutter::PluginRegistry* engine, Registrant registrant,
                         const std::vector<std::string>& lookup_only);

}  // namespace brenvo

#endif  // RUNNER_REGISTRAR_LOOKUPS_H_
