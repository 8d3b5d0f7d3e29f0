#ifndef STANDINS_ENGINE_HELPER_ENGINE_HELPER_H_
#define STANDINS_ENGINE_HELPER_ENGINE_HELPER_H_

#ifdef ENGINE_HELPER_IMPLEMENTATION
#define ENGINE_HELPER_API __declspec(dllexport)
#else
#define ENGINE_HELPER_API __declspec(dllimport)
#endif

// The full path, as UTF-8, of the engine-helper.dll the system loaded.
extern "C" ENGINE_HELPER_API const char* engine_helper_location();

#endif  // STANDINS_ENGINE_HELPER_ENGINE_HELPER_H_
