#ifndef AUTOSTART_DEFINITION_REPAIR_H_
#define AUTOSTART_DEFINITION_REPAIR_H_

#include <taskschd.h>

#include <string>

namespace brenvo {

// Each step brings one part of a task definition back in line with the
// start-at-logon task and returns whether it rewrote anything. Texts are
// compared exactly (length and every code unit). Best-effort: a property
// whose getter fails is skipped, a failing setter is ignored, and a step that
// cannot go on keeps what it rewrote so far.

// Highest run level, the Users group, the group logon type. The stored group
// is compared with the group's account name; the SID is what gets written.
bool EnsurePrincipal(ITaskDefinition* definition);

// A first trigger that is an enabled logon trigger with no time limit,
// boundaries, delay or user. Triggers after a first logon trigger stay; a
// first trigger of another kind makes the collection start afresh.
bool EnsureLogonTrigger(ITaskDefinition* definition);

// Exactly one action, running `app_path` with "--tray" and no working
// directory.
bool EnsureExecAction(ITaskDefinition* definition,
                      const std::wstring& app_path);

// Starts and keeps running on batteries, without idle or network
// conditions, without a time limit, and is never deleted after expiry.
bool EnsureSettings(ITaskDefinition* definition);

}  // namespace brenvo

#endif  // AUTOSTART_DEFINITION_REPAIR_H_
