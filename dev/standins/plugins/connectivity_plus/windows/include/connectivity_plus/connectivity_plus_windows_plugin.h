#ifndef CONNECTIVITY_PLUS_CONNECTIVITY_PLUS_WINDOWS_PLUGIN_H_
#define CONNECTIVITY_PLUS_CONNECTIVITY_PLUS_WINDOWS_PLUGIN_H_

// The connectivity_plus plugin package's public header (stand-in,
// connectivity_plus_plugin.dll).

#include <flutter_plugin_registrar.h>

#ifdef CONNECTIVITY_PLUS_PLUGIN_IMPLEMENTATION
#define CONNECTIVITY_PLUS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define CONNECTIVITY_PLUS_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

CONNECTIVITY_PLUS_PLUGIN_EXPORT void
ConnectivityPlusWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // CONNECTIVITY_PLUS_CONNECTIVITY_PLUS_WINDOWS_PLUGIN_H_
