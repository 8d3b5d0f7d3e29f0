#ifndef SCREEN_RETRIEVER_SCREEN_RETRIEVER_PLUGIN_H_
#define SCREEN_RETRIEVER_SCREEN_RETRIEVER_PLUGIN_H_

// The screen_retriever plugin package's public header (stand-in,
// screen_retriever_plugin.dll).

#include <flutter_plugin_registrar.h>

#ifdef SCREEN_RETRIEVER_PLUGIN_IMPLEMENTATION
#define SCREEN_RETRIEVER_PLUGIN_EXPORT __declspec(dllexport)
#else
#define SCREEN_RETRIEVER_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

SCREEN_RETRIEVER_PLUGIN_EXPORT void ScreenRetrieverPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // SCREEN_RETRIEVER_SCREEN_RETRIEVER_PLUGIN_H_
