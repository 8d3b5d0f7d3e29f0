#ifndef FLUTTER_SECURE_STORAGE_WINDOWS_FLUTTER_SECURE_STORAGE_WINDOWS_PLUGIN_H_
#define FLUTTER_SECURE_STORAGE_WINDOWS_FLUTTER_SECURE_STORAGE_WINDOWS_PLUGIN_H_

// The flutter_secure_storage_windows plugin package's public header (stand-in,
// flutter_secure_storage_windows_plugin.dll).

#include <flutter_plugin_registrar.h>

#ifdef FLUTTER_SECURE_STORAGE_WINDOWS_PLUGIN_IMPLEMENTATION
#define FLUTTER_SECURE_STORAGE_WINDOWS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FLUTTER_SECURE_STORAGE_WINDOWS_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

FLUTTER_SECURE_STORAGE_WINDOWS_PLUGIN_EXPORT void
FlutterSecureStorageWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // FLUTTER_SECURE_STORAGE_WINDOWS_FLUTTER_SECURE_STORAGE_WINDOWS_PLUGIN_H_
