#ifndef STANDINS_FLUTTER_SDK_ENGINE_ENGINE_LOG_H_
#define STANDINS_FLUTTER_SDK_ENGINE_ENGINE_LOG_H_

#include <nlohmann/json.hpp>

namespace standin_engine {

// Appends `event` (a JSON object whose first key is "event") as one line to
// the file named by BRENVO_FLUTTER_LOG; nothing when that is unset. This is
// how a test sees what the host asked of the engine (see README.md).
void LogEvent(const nlohmann::ordered_json& event);
// {"event": name}
void LogEvent(const char* name);
nlohmann::ordered_json Event(const char* name);

}  // namespace standin_engine

#endif  // STANDINS_FLUTTER_SDK_ENGINE_ENGINE_LOG_H_
