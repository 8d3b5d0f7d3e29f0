#ifndef TRAY_MANAGER_TRAY_MANAGER_PLUGIN_H_
#define TRAY_MANAGER_TRAY_MANAGER_PLUGIN_H_

// The tray_manager plugin package's public header (stand-in,
// tray_manager_plugin.dll).

#include <flutter_plugin_registrar.h>

#ifdef TRAY_MANAGER_PLUGIN_IMPLEMENTATION
#define TRAY_MANAGER_PLUGIN_EXPORT __declspec(dllexport)
#else
#define TRAY_MANAGER_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

TRAY_MANAGER_PLUGIN_EXPORT void TrayManagerPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // TRAY_MANAGER_TRAY_MANAGER_PLUGIN_H_
