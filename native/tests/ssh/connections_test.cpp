#include "ssh/connections.h"

#include <gtest/gtest.h>

#include "manager_fixture.h"
#include "ssh/commands.h"

namespace pelkin::ssh {
namespace {

using testing::TestManager;
using testing::TestSshd;

std::string answer(const Outcome& o) { return o ? to_text(*o) : o.error(); }

TEST(SshConnect, PasswordLogsIn) {
  TestSshd sshd;
  TestManager m;
  EXPECT_EQ(answer(connect(m.manager, sshd.password_host())), "null");
  EXPECT_EQ(answer(exec(m.manager, "h1", "echo out; echo err >&2; id -un")), "\"out\\nerr\\npkt_pw\"");
}

}  // namespace
}  // namespace pelkin::ssh
