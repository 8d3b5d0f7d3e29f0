#ifndef FILE_SELECTOR_WINDOWS_FILE_SELECTOR_WINDOWS_H_
#define FILE_SELECTOR_WINDOWS_FILE_SELECTOR_WINDOWS_H_

// The file_selector_windows plugin package's public header (stand-in,
// file_selector_windows_plugin.dll).

#include <flutter_plugin_registrar.h>

#ifdef FILE_SELECTOR_WINDOWS_PLUGIN_IMPLEMENTATION
#define FILE_SELECTOR_WINDOWS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FILE_SELECTOR_WINDOWS_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

FILE_SELECTOR_WINDOWS_PLUGIN_EXPORT void
FileSelectorWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // FILE_SELECTOR_WINDOWS_FILE_SELECTOR_WINDOWS_H_
