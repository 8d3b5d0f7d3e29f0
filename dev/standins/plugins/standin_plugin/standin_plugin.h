#ifndef STANDINS_PLUGINS_STANDIN_PLUGIN_STANDIN_PLUGIN_H_
#define STANDINS_PLUGINS_STANDIN_PLUGIN_STANDIN_PLUGIN_H_

#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/plugin_registrar_windows.h>
#include <flutter_plugin_registrar.h>

#include <functional>

namespace standin_plugins {

// A plugin's handling of the top-level window's messages, made once the
// plugin has its registrar; handles nothing when empty.
using WindowProcFactory = std::function<flutter::WindowProcDelegate(
    flutter::PluginRegistrarWindows*)>;

// What each stand-in plugin does when the app registers it: appends its
// registrar name (`name`) as one line to the file named by BRENVO_PLUGIN_LOG,
// so that a test sees which plugins were registered and in which order, and
// adds a plugin object to the client wrapper's registrar, as a genuine
// plugin does. The plugin watches the top-level window through
// `window_proc` (by default handling nothing) until the engine shuts down.
void RegisterStandinPlugin(FlutterDesktopPluginRegistrarRef registrar,
                           const char* name,
                           const WindowProcFactory& window_proc = nullptr);

// Answers the method calls on `channel` (standard method codec) with
// `handler` until the engine shuts down, as a plugin's own channel does.
void ServeMethodCalls(
    flutter::PluginRegistrarWindows* registrar, const char* channel,
    flutter::MethodCallHandler<flutter::EncodableValue> handler);

}  // namespace standin_plugins

#endif  // STANDINS_PLUGINS_STANDIN_PLUGIN_STANDIN_PLUGIN_H_
