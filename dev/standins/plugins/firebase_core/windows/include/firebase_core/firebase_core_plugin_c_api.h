#ifndef FIREBASE_CORE_FIREBASE_CORE_PLUGIN_C_API_H_
#define FIREBASE_CORE_FIREBASE_CORE_PLUGIN_C_API_H_

// The firebase_core plugin package's public header (stand-in, the static
// library firebase_core_plugin, linked into the application).

#include <flutter_plugin_registrar.h>

// A static library, linked into the application: nothing to import.
#define FIREBASE_CORE_PLUGIN_EXPORT

#if defined(__cplusplus)
extern "C" {
#endif

FIREBASE_CORE_PLUGIN_EXPORT void FirebaseCorePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // FIREBASE_CORE_FIREBASE_CORE_PLUGIN_C_API_H_
