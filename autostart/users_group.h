#ifndef AUTOSTART_USERS_GROUP_H_
#define AUTOSTART_USERS_GROUP_H_

#include <string>

namespace brenvo {

// The local account name of the built-in Users group (S-1-5-32-545) without
// its domain, e.g. "Users"; the empty string when it cannot be looked up.
std::wstring LookupUsersGroupName();

}  // namespace brenvo

#endif  // AUTOSTART_USERS_GROUP_H_
