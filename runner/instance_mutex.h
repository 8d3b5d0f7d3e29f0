#ifndef RUNNER_INSTANCE_MUTEX_H_
#define RUNNER_INSTANCE_MUTEX_H_

namespace brenvo {

// Creates the single-instance mutex and its global companion, both kept
// open until the process ends. False when the single-instance mutex exists
// already: another instance runs or is starting.
bool ClaimSingleInstance();

}  // namespace brenvo

#endif  // RUNNER_INSTANCE_MUTEX_H_
