#pragma once
// The SSH commands the page calls, as plain functions over the manager, and
// their entries for the command table.
#include <string>
#include <vector>

#include "base/json.h"
#include "lib/dispatcher.h"
#include "lib/reply.h"
#include "ssh_manager.h"

namespace pelkin::ssh {

Outcome list_hosts(SshManager& manager);
Outcome save_host(SshManager& manager, SshHost host);
Outcome delete_host(SshManager& manager, const std::string& host_id);

Outcome test_connection(SshManager& manager, const SshHost& host);
Outcome connect(SshManager& manager, const SshHost& host);
Outcome disconnect(SshManager& manager, const std::string& host_id);

// Answers once the command ends, which may be never before its host disconnects.
void exec(SshManager& manager, const std::string& host_id, const std::string& command, Reply reply);
Outcome system_info(SshManager& manager, const std::string& host_id);
Outcome all_status(SshManager& manager);

std::vector<Command> commands();

}  // namespace pelkin::ssh
