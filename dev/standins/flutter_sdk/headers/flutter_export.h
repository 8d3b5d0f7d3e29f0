#ifndef BRENVO_STANDIN_FLUTTER_EXPORT_H_
#define BRENVO_STANDIN_FLUTTER_EXPORT_H_

// Exported by the engine library, imported by everyone else.
#ifdef FLUTTER_DESKTOP_LIBRARY
#ifdef _WIN32
#define FLUTTER_EXPORT __declspec(dllexport)
#else
#define FLUTTER_EXPORT __attribute__((visibility("default")))
#endif
#else
#ifdef _WIN32
#define FLUTTER_EXPORT __declspec(dllimport)
#else
#define FLUTTER_EXPORT
#endif
#endif

#endif  // BRENVO_STANDIN_FLUTTER_EXPORT_H_
