#ifndef WINDOWS_NOTIFICATION_WINDOWS_NOTIFICATION_PLUGIN_C_API_H_
#define WINDOWS_NOTIFICATION_WINDOWS_NOTIFICATION_PLUGIN_C_API_H_

// The windows_notification plugin package's public header (stand-in,
// windows_notification_plugin.dll).

#include <flutter_plugin_registrar.h>

#ifdef WINDOWS_NOTIFICATION_PLUGIN_IMPLEMENTATION
#define WINDOWS_NOTIFICATION_PLUGIN_EXPORT __declspec(dllexport)
#else
#define WINDOWS_NOTIFICATION_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

WINDOWS_NOTIFICATION_PLUGIN_EXPORT void
WindowsNotificationPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // WINDOWS_NOTIFICATION_WINDOWS_NOTIFICATION_PLUGIN_C_API_H_
