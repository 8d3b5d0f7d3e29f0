// The built-in Users group (S-1-5-32-545): its account name, without a
// domain.
#include "autostart/users_group.h"

#include "tests/windows/autostart/auto_start_fixture.h"

namespace brenvo {
namespace {

TEST(UsersGroupTest, IsTheAccountNameWithoutADomain) {
  EXPECT_EQ(LookupUsersGroupName(), kUsersGroupName);
}

}  // namespace
}  // namespace brenvo
