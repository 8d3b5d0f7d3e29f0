#ifndef STANDINS_PLUGINS_PLUGIN_REGISTRANTS_H_
#define STANDINS_PLUGINS_PLUGIN_REGISTRANTS_H_

// The registration functions of the Flutter plugins the host registers, and
// the app-links plugin's SendAppLink for a second start. Each
// plugin is a DLL with an import library of the same target name
// (app_links_plugin, ...), except the Firebase core plugin, a static library
// (firebase_core_plugin).

#include <windows.h>

#include "flutter/flutter_windows_api.h"

#if defined(BRENVO_PLUGIN_IMPLEMENTATION)
#define BRENVO_PLUGIN_API extern "C" __declspec(dllexport)
#else
#define BRENVO_PLUGIN_API extern "C" __declspec(dllimport)
#endif

BRENVO_PLUGIN_API void AppLinksPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
BRENVO_PLUGIN_API void ConnectivityPlusWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
BRENVO_PLUGIN_API void FileSelectorWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
// Static library: no import.
extern "C" void FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
BRENVO_PLUGIN_API void FlutterSecureStorageWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
BRENVO_PLUGIN_API void PermissionHandlerWindowsPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
BRENVO_PLUGIN_API void ScreenRetrieverPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
BRENVO_PLUGIN_API void TrayManagerPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
BRENVO_PLUGIN_API void UrlLauncherWindowsRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
BRENVO_PLUGIN_API void WindowManagerPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);
BRENVO_PLUGIN_API void WindowsNotificationPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

// app_links_plugin.dll: hands this (second) process's arguments to the
// running instance's window; true when that window took them.
BRENVO_PLUGIN_API bool SendAppLink(HWND window);

#endif  // STANDINS_PLUGINS_PLUGIN_REGISTRANTS_H_
