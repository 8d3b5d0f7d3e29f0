#ifndef STANDINS_APP_OP_SWITCHES_H_
#define STANDINS_APP_OP_SWITCHES_H_

#include <cstdint>
#include <string_view>

// Test switches, read from the environment at each call so that a test can
// set them per process. A value that is not a whole decimal number in range
// leaves the switch off.
namespace app_op {

// BRENVO_ENGINE_RETURN_<name>=N: N instead of `normal`.
int32_t IntAnswer(std::string_view name, int32_t normal);

// BRENVO_ENGINE_NULL_<name>=1: true when the export should answer null.
bool NullAnswer(std::string_view name);

// BRENVO_ENGINE_DELAY_<name>=MS: sleeps MS milliseconds.
void DelayIfAsked(std::string_view name);

// BRENVO_ENGINE_WAIT_<name>=PATH: waits until something exists at PATH, so
// that a test can hold a call until it has seen what it waits for; gives up
// after 60 s.
void WaitIfAsked(std::string_view name);

// BRENVO_ENGINE_CRASH_<name>=KIND: the process crashes here, on the calling
// thread, with KIND "access_violation", "terminate" or "abort"
// (standins/common/crash.h).
void CrashIfAsked(std::string_view name);

// BRENVO_ENGINE_LOAD_DELAY_MS=MS: sleeps MS milliseconds.
void LoadDelayIfAsked();

}  // namespace app_op

#endif  // STANDINS_APP_OP_SWITCHES_H_
