#include "standins/app_op/call_log.h"

#include <mutex>
#include <optional>
#include <string>

#include "standins/app_op/record_line.h"
#include "standins/app_op/system.h"

namespace app_op {

void RecordCall(std::string_view name,
                std::initializer_list<const char*> args) {
  const std::optional<std::string> path = ReadEnv("BRENVO_ENGINE_LOG");
  if (!path) return;
  const std::string line = CallLine(name, args);
  static std::mutex file_lock;
  std::lock_guard<std::mutex> hold(file_lock);
  AppendToFile(*path, line);
}

}  // namespace app_op
