#ifndef RUNNER_RESOURCE_IDS_H_
#define RUNNER_RESOURCE_IDS_H_

// Shared by the resource script and the code, hence a plain macro.
#define IDI_APP_ICON 101

#endif  // RUNNER_RESOURCE_IDS_H_
