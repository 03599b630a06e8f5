#pragma once
// An SSH manager over a host file in a temporary directory, with short bounds on waits.
#include <future>
#include <memory>

#include "ssh/commands.h"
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

// ssh_exec's answer, waited for.
inline Outcome exec_and_wait(SshManager& manager, const std::string& host_id, const std::string& command) {
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto future = answer->get_future();
  exec(manager, host_id, command, Reply([answer](Outcome o) { answer->set_value(std::move(o)); }));
  return future.get();
}

struct TestManager {
  explicit TestManager(SshTimeouts timeouts = short_timeouts())
      : manager(HostStore::load(data.path() / "ssh_hosts.json"), timeouts) {}
  TempDir data;
  SshManager manager;
};

}  // namespace pelkin::ssh::testing
