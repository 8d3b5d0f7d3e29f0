#ifndef RUNNER_PLUGIN_REGISTRATION_H_
#define RUNNER_PLUGIN_REGISTRATION_H_

#include <flutter/plugin_registry.h>

namespace brenvo {

// Registers the app's plugins: those of the Flutter tool's registrant, in its
// order, with the registrars the host looks up itself in their places among
// them.
void RegisterAllPlugins(flutter::PluginRegistry* engine);

}  // namespace brenvo

#endif  // RUNNER_PLUGIN_REGISTRATION_H_
