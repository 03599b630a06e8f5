#pragma once
// The SSH commands the page calls, as plain functions over the manager, and
// their entries for the command table.
#include <string>
#include <vector>

#include "ssh_manager.h"
#include "lib/dispatcher.h"
#include "base/json.h"

namespace pelkin::ssh {

Outcome list_hosts(SshManager& manager);
Outcome save_host(SshManager& manager, SshHost host);
Outcome delete_host(SshManager& manager, const std::string& host_id);

Outcome test_connection(SshManager& manager, const SshHost& host);
Outcome connect(SshManager& manager, const SshHost& host);
Outcome disconnect(SshManager& manager, const std::string& host_id);

Outcome exec(SshManager& manager, const std::string& host_id, const std::string& command);
Outcome system_info(SshManager& manager, const std::string& host_id);
Outcome all_status(SshManager& manager);

std::vector<Command> commands();

}  // namespace pelkin::ssh
