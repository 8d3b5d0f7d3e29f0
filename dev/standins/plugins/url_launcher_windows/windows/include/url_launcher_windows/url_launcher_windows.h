#ifndef URL_LAUNCHER_WINDOWS_URL_LAUNCHER_WINDOWS_H_
#define URL_LAUNCHER_WINDOWS_URL_LAUNCHER_WINDOWS_H_

// The url_launcher_windows plugin package's public header (stand-in,
// url_launcher_windows_plugin.dll).

#include <flutter_plugin_registrar.h>

#ifdef URL_LAUNCHER_WINDOWS_PLUGIN_IMPLEMENTATION
#define URL_LAUNCHER_WINDOWS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define URL_LAUNCHER_WINDOWS_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

URL_LAUNCHER_WINDOWS_PLUGIN_EXPORT void UrlLauncherWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // URL_LAUNCHER_WINDOWS_URL_LAUNCHER_WINDOWS_H_
