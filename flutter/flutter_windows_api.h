#ifndef FLUTTER_FLUTTER_WINDOWS_API_H_
#define FLUTTER_FLUTTER_WINDOWS_API_H_

// The C functions of the Flutter engine for Windows (flutter_windows.dll)
// that the host calls, declared here from what the host needs of them. The
// stand-in engine in standins/ implements exactly this interface.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#if defined(FLUTTER_ENGINE_IMPLEMENTATION)
#define FLUTTER_API extern "C" __declspec(dllexport)
#else
#define FLUTTER_API extern "C" __declspec(dllimport)
#endif

extern "C" {

struct FlutterDesktopEngine;
struct FlutterDesktopViewController;
struct FlutterDesktopView;
struct FlutterDesktopPluginRegistrar;
struct FlutterDesktopMessenger;
struct FlutterDesktopMessageResponseHandle;

using FlutterDesktopEngineRef = FlutterDesktopEngine*;
using FlutterDesktopViewControllerRef = FlutterDesktopViewController*;
using FlutterDesktopViewRef = FlutterDesktopView*;
using FlutterDesktopPluginRegistrarRef = FlutterDesktopPluginRegistrar*;
using FlutterDesktopMessengerRef = FlutterDesktopMessenger*;

// What the engine is started with: the three data paths (wide, relative to
// the executable's folder when not absolute) and the entry point.
struct FlutterDesktopEngineProperties {
  const wchar_t* assets_path;
  const wchar_t* icu_data_path;
  const wchar_t* aot_library_path;
  const char* dart_entrypoint;  // empty: the default entry point
  int dart_entrypoint_argc;
  const char** dart_entrypoint_argv;
};

// One platform message from the interface.
struct FlutterDesktopMessage {
  size_t struct_size;
  const char* channel;
  const uint8_t* message;
  size_t message_size;
  // Answer it once with FlutterDesktopMessengerSendResponse.
  const FlutterDesktopMessageResponseHandle* response_handle;
};

using FlutterDesktopMessageCallback = void (*)(FlutterDesktopMessengerRef,
                                               const FlutterDesktopMessage*,
                                               void* user_data);
using FlutterDesktopOnNextFrame = void (*)(void* user_data);

}  // extern "C"

// Engine. Null when the engine cannot start (a missing data folder, say).
FLUTTER_API FlutterDesktopEngineRef
FlutterDesktopEngineCreate(const FlutterDesktopEngineProperties* properties);
// Only for an engine that no view controller took over.
FLUTTER_API bool FlutterDesktopEngineDestroy(FlutterDesktopEngineRef engine);
FLUTTER_API FlutterDesktopPluginRegistrarRef
FlutterDesktopEngineGetPluginRegistrar(FlutterDesktopEngineRef engine,
                                       const char* plugin_name);
FLUTTER_API FlutterDesktopMessengerRef
FlutterDesktopEngineGetMessenger(FlutterDesktopEngineRef engine);
// Runs `callback` once, on the main thread, after the next frame is drawn.
FLUTTER_API void FlutterDesktopEngineSetNextFrameCallback(
    FlutterDesktopEngineRef engine, FlutterDesktopOnNextFrame callback,
    void* user_data);
FLUTTER_API void FlutterDesktopEngineReloadSystemFonts(
    FlutterDesktopEngineRef engine);

// View controller: takes over the engine and creates the view as a child
// window of the given size in physical pixels. Null on failure (the engine
// is then destroyed). Destroying it shuts the engine and the view down.
FLUTTER_API FlutterDesktopViewControllerRef FlutterDesktopViewControllerCreate(
    int width, int height, FlutterDesktopEngineRef engine);
FLUTTER_API void FlutterDesktopViewControllerDestroy(
    FlutterDesktopViewControllerRef controller);
FLUTTER_API FlutterDesktopEngineRef FlutterDesktopViewControllerGetEngine(
    FlutterDesktopViewControllerRef controller);
FLUTTER_API FlutterDesktopViewRef
FlutterDesktopViewControllerGetView(FlutterDesktopViewControllerRef controller);
FLUTTER_API void FlutterDesktopViewControllerForceRedraw(
    FlutterDesktopViewControllerRef controller);
// Offers a top-level window message to the view and its plugins; true, with
// *result set, when they consumed it.
FLUTTER_API bool FlutterDesktopViewControllerHandleTopLevelWindowProc(
    FlutterDesktopViewControllerRef controller, HWND window, UINT message,
    WPARAM wparam, LPARAM lparam, LRESULT* result);
FLUTTER_API HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view);

// Messenger. Handlers run on the main thread. The messenger outlives its
// engine while someone holds a reference; once the engine is gone it is no
// longer available and answers sent through it are dropped.
FLUTTER_API void FlutterDesktopMessengerSetCallback(
    FlutterDesktopMessengerRef messenger, const char* channel,
    FlutterDesktopMessageCallback callback, void* user_data);
FLUTTER_API bool FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef messenger,
    const FlutterDesktopMessageResponseHandle* handle, const uint8_t* data,
    size_t data_length);
FLUTTER_API FlutterDesktopMessengerRef
FlutterDesktopMessengerAddRef(FlutterDesktopMessengerRef messenger);
FLUTTER_API void FlutterDesktopMessengerRelease(
    FlutterDesktopMessengerRef messenger);
FLUTTER_API bool FlutterDesktopMessengerIsAvailable(
    FlutterDesktopMessengerRef messenger);

// Plugin registrars.
FLUTTER_API FlutterDesktopMessengerRef
FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar);
FLUTTER_API FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetView(
    FlutterDesktopPluginRegistrarRef registrar);

// A monitor's DPI (96 is 100 %).
FLUTTER_API UINT FlutterDesktopGetDpiForMonitor(HMONITOR monitor);
// Makes the engine's output follow a console attached after start.
FLUTTER_API void FlutterDesktopResyncOutputStreams();

#endif  // FLUTTER_FLUTTER_WINDOWS_API_H_
