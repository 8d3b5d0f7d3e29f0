/*
 * Asks the local machine what it calls the group behind a fixed SID, since that name varies with
 * the system's language; either failing call yields an empty string.
 */
#include "autostart/users_group.h"

// clang-format off
#include <windows.h>  // before the other Windows headers
// clang-format on
#include <sddl.h>

#include <memory>

#include "autostart/auto_start_task.h"

namespace brenvo {
namespace {

struct LocalFreeDeleter {
  void operator()(void* memory) const { LocalFree(memory); }
};

using OwnedSid = std::unique_ptr<void, LocalFreeDeleter>;

constexpr DWORD kAccountBufferSize = 256;

}  // namespace

std::wstring LookupUsersGroupName() {
  PSID sid = nullptr;
  if (!ConvertStringSidToSidW(kUsersGroupSid, &sid)) return {};
  // Windows allocates the SID with LocalAlloc, so this owner frees it on both returns below.
  const OwnedSid owned_sid(sid);
  wchar_t name[kAccountBufferSize] = {};
  wchar_t domain[kAccountBufferSize] = {};
  DWORD name_size = kAccountBufferSize;
  DWORD domain_size = kAccountBufferSize;
  SID_NAME_USE use;
  if (!LookupAccountSidW(nullptr, owned_sid.get(), name, &name_size, domain,
                         &domain_size, &use)) {
    return {};
  }
  return name;
}

}  // namespace brenvo
