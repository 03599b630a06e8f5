#pragma once
// An SSH manager over a host file in a temporary directory, with short bounds on waits.
#include "ssh/ssh_manager.h"
#include "sshd_fixture.h"

namespace pelkin::ssh::testing {

inline SshTimeouts short_timeouts() {
  SshTimeouts t;
  t.connect = std::chrono::seconds(3);
  t.request = std::chrono::seconds(3);
  t.metric_command = std::chrono::seconds(1);
  return t;
}

struct TestManager {
  explicit TestManager(SshTimeouts timeouts = short_timeouts())
      : manager(HostStore::load(data.path() / "ssh_hosts.json"), timeouts) {}
  TempDir data;
  SshManager manager;
};

}  // namespace pelkin::ssh::testing
