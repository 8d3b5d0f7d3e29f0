#ifndef STANDINS_PLUGINS_STANDIN_PLUGIN_STANDIN_PLUGIN_H_
#define STANDINS_PLUGINS_STANDIN_PLUGIN_STANDIN_PLUGIN_H_

#include <flutter_plugin_registrar.h>

namespace standin_plugins {

// What each stand-in plugin does when the app registers it: appends its
// registrar name (`name`) as one line to the file named by BRENVO_PLUGIN_LOG,
// so that a test sees which plugins were registered and in which order, and
// adds a plugin object to the client wrapper's registrar, as a genuine
// plugin does.
void RegisterStandinPlugin(FlutterDesktopPluginRegistrarRef registrar,
                           const char* name);

}  // namespace standin_plugins

#endif  // STANDINS_PLUGINS_STANDIN_PLUGIN_STANDIN_PLUGIN_H_
