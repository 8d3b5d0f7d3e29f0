// Start at logon where there is no Task Scheduler: nothing is enabled, and
// switching fails as if the task service could not be created.
#include "autostart/auto_start.h"
#include "autostart/auto_start_outcomes.h"
#include "autostart/auto_start_request.h"

namespace brenvo {

void IsAutoStartEnabledWork(const std::wstring& /*task_name*/,
                            const std::function<void(bool)>& answer) {
  answer(false);
}

void SetAutoStartWork(
    const flutter::EncodableMap& arguments,
    const std::function<void(const AutoStartOutcome&)>& answer) {
  if (const auto refused = RefusedRequest(ReadAutoStartRequest(arguments))) {
    answer(*refused);
    return;
  }
  answer(auto_start_outcomes::kServiceFailed);
}

void InitAutoStartRefreshWork(const flutter::EncodableMap& /*arguments*/) {}

}  // namespace brenvo
