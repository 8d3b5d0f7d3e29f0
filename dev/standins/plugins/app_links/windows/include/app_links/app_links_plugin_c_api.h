#ifndef APP_LINKS_APP_LINKS_PLUGIN_C_API_H_
#define APP_LINKS_APP_LINKS_PLUGIN_C_API_H_

// The app_links plugin package's public header (stand-in,
// app_links_plugin.dll).

#include <flutter_plugin_registrar.h>
#include <windows.h>

#ifdef APP_LINKS_PLUGIN_IMPLEMENTATION
#define APP_LINKS_PLUGIN_EXPORT __declspec(dllexport)
#else
#define APP_LINKS_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

APP_LINKS_PLUGIN_EXPORT void AppLinksPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

// Hands this (second) process's arguments to the running instance's window,
// waiting, with no time-out, until that window has handled them.
APP_LINKS_PLUGIN_EXPORT void SendAppLink(HWND window);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // APP_LINKS_APP_LINKS_PLUGIN_C_API_H_
