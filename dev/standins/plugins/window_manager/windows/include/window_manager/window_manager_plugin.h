#ifndef WINDOW_MANAGER_WINDOW_MANAGER_PLUGIN_H_
#define WINDOW_MANAGER_WINDOW_MANAGER_PLUGIN_H_

// The window_manager plugin package's public header (stand-in,
// window_manager_plugin.dll).

#include <flutter_plugin_registrar.h>

#ifdef WINDOW_MANAGER_PLUGIN_IMPLEMENTATION
#define WINDOW_MANAGER_PLUGIN_EXPORT __declspec(dllexport)
#else
#define WINDOW_MANAGER_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

WINDOW_MANAGER_PLUGIN_EXPORT void WindowManagerPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // WINDOW_MANAGER_WINDOW_MANAGER_PLUGIN_H_
