#ifndef PERMISSION_HANDLER_WINDOWS_PERMISSION_HANDLER_WINDOWS_PLUGIN_H_
#define PERMISSION_HANDLER_WINDOWS_PERMISSION_HANDLER_WINDOWS_PLUGIN_H_

// The permission_handler_windows plugin package's public header (stand-in,
// permission_handler_windows_plugin.dll).

#include <flutter_plugin_registrar.h>

#ifdef PERMISSION_HANDLER_WINDOWS_PLUGIN_IMPLEMENTATION
#define PERMISSION_HANDLER_WINDOWS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define PERMISSION_HANDLER_WINDOWS_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

PERMISSION_HANDLER_WINDOWS_PLUGIN_EXPORT void
PermissionHandlerWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // PERMISSION_HANDLER_WINDOWS_PERMISSION_HANDLER_WINDOWS_PLUGIN_H_
