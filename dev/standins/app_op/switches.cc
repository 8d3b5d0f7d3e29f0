#include "standins/app_op/switches.h"

#include <charconv>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "standins/app_op/system.h"
#include "standins/common/crash.h"

namespace app_op {
namespace {

std::optional<int32_t> IntSwitch(const std::string& variable) {
  const std::optional<std::string> text = ReadEnv(variable);
  if (!text) return std::nullopt;
  int32_t value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string Variable(const char* prefix, std::string_view name) {
  return std::string(prefix).append(name);
}

void SleepFor(const std::string& variable) {
  const std::optional<int32_t> ms = IntSwitch(variable);
  if (ms && *ms > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(*ms));
}

}  // namespace

int32_t IntAnswer(std::string_view name, int32_t normal) {
  return IntSwitch(Variable("BRENVO_ENGINE_RETURN_", name)).value_or(normal);
}

bool NullAnswer(std::string_view name) {
  return ReadEnv(Variable("BRENVO_ENGINE_NULL_", name)) == std::string("1");
}

void DelayIfAsked(std::string_view name) {
  SleepFor(Variable("BRENVO_ENGINE_DELAY_", name));
}

void WaitIfAsked(std::string_view name) {
  const std::optional<std::string> path =
      ReadEnv(Variable("BRENVO_ENGINE_WAIT_", name));
  if (!path) return;
  const auto give_up =
      std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!FileExists(*path) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void CrashIfAsked(std::string_view name) {
  const std::optional<std::string> kind =
      ReadEnv(Variable("BRENVO_ENGINE_CRASH_", name));
  if (kind) standins::CrashAs(*kind);
}

// With BRENVO_ENGINE_LOAD_DELAY_ONCE=1 only the first load of the process is
// slow, so that a test can show that a later load succeeds.
void LoadDelayIfAsked() {
  SleepFor("BRENVO_ENGINE_LOAD_DELAY_MS");
  if (ReadEnv("BRENVO_ENGINE_LOAD_DELAY_ONCE") == std::string("1")) {
    ClearEnv("BRENVO_ENGINE_LOAD_DELAY_MS");
  }
}

}  // namespace app_op
