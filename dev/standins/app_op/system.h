#ifndef STANDINS_APP_OP_SYSTEM_H_
#define STANDINS_APP_OP_SYSTEM_H_

#include <optional>
#include <string>

// The few operating-system services the demo engine needs.
namespace app_op {

// The process environment's value of `name` as UTF-8; nothing when the
// variable is unset or empty. On Windows it reads the process environment
// block, so values set after start-up are seen too.
std::optional<std::string> ReadEnv(const std::string& name);

// Removes `name` from the process environment.
void ClearEnv(const std::string& name);

// Whether something exists at `utf8_path`.
bool FileExists(const std::string& utf8_path);

// Appends `bytes` to the file at `utf8_path` (created when missing) with one
// write in append mode. Returns false on failure.
bool AppendToFile(const std::string& utf8_path, const std::string& bytes);

}  // namespace app_op

#endif  // STANDINS_APP_OP_SYSTEM_H_
