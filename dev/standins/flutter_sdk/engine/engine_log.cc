#include "standins/flutter_sdk/engine/engine_log.h"

#include "standins/common/record_line.h"

namespace standin_engine {

nlohmann::ordered_json Event(const char* name) {
  nlohmann::ordered_json event = nlohmann::ordered_json::object();
  event["event"] = name;
  return event;
}

void LogEvent(const nlohmann::ordered_json& event) {
  standins::RecordLine(
      L"BRENVO_FLUTTER_LOG",
      event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void LogEvent(const char* name) { LogEvent(Event(name)); }

}  // namespace standin_engine
