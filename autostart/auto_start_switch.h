#ifndef AUTOSTART_AUTO_START_SWITCH_H_
#define AUTOSTART_AUTO_START_SWITCH_H_

#include "autostart/auto_start.h"
#include "autostart/auto_start_request.h"

namespace brenvo {

// The Task Scheduler part of "set_auto_start" for a complete request:
// enables (and refreshes) or disables the task, or creates it when enabling
// a task that does not exist. Disabling a task that does not exist
// succeeds. The calling thread must have entered COM and hold
// AutoStartLock().
AutoStartOutcome SwitchAutoStart(const AutoStartRequest& request);

}  // namespace brenvo

#endif  // AUTOSTART_AUTO_START_SWITCH_H_
