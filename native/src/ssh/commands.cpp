/*
 * Adapts the SSH manager to commands that answer in JSON. Each function calls the manager, TRY
 * passes a failure straight back as the command's error, and a success with nothing to return
 * becomes JSON null. The table at the end binds these functions to their command names and decides
 * where each one runs.
 */
#include "commands.h"

#include "lib/typed_command.h"
#include "metrics.h"
#include "remote_exec.h"

namespace pelkin::ssh {

Outcome list_hosts(SshManager& manager) {
  Json list = Json::array();
  for (const auto& h : manager.list_hosts()) list.push_back(h.to_json());
  return list;
}

Outcome save_host(SshManager& manager, SshHost host) {
  TRY(manager.save_host(std::move(host)));
  return Json(nullptr);
}

Outcome delete_host(SshManager& manager, const std::string& host_id) {
  TRY(manager.delete_host(host_id));
  return Json(nullptr);
}

Outcome test_connection(SshManager& manager, const SshHost& host) { return Json(TRY(manager.test_connection(host))); }

Outcome connect(SshManager& manager, const SshHost& host) {
  TRY(manager.connect(host));
  return Json(nullptr);
}

// Nothing from the manager's call is examined, so the answer is null even for an id that has no
// connection.
Outcome disconnect(SshManager& manager, const std::string& host_id) {
  manager.disconnect(host_id);
  return Json(nullptr);
}

// Returns once the command is started; the callback holds its own copy of `reply` and answers
// later with either the output text or the error. The request limit is the manager's current
// setting.
void exec(SshManager& manager, const std::string& host_id, const std::string& command, Reply reply) {
  ExecLimits limits;
  limits.request = manager.timeouts().request;
  start_exec(manager, host_id, command, limits, [reply](Result<std::string> out) {
    if (out) return reply(Json(*out));
    reply(fail(out.error()));
  });
}

Outcome system_info(SshManager& manager, const std::string& host_id) {
  return TRY(get_system_info(manager, host_id)).to_json();
}

// Only the id and the connected flag carry information; the other three keys are null in every
// entry.
Outcome all_status(SshManager& manager) {
  Json list = Json::array();
  for (const auto& [id, connected] : manager.status())
    list.push_back(Json{{"id", id},
                        {"connected", connected},
                        {"last_seen", nullptr},
                        {"last_error", nullptr},
                        {"system_info", nullptr}});
  return list;
}

namespace {
// Commands that wait on a server run on the manager's own workers.
WorkerPool& ssh_lane(App& app) { return app.states.get<SshManager>().lane(); }
}  // namespace

// The strings after each function name the page's arguments in the order of its parameters,
// leaving out the manager, so a change to a signature has to be matched here.
std::vector<Command> commands() {
  return {
      command("ssh_list_hosts", RunOn::task, &list_hosts),
      command("ssh_save_host", RunOn::task, &save_host, "host"),
      command("ssh_delete_host", RunOn::task, &delete_host, "hostId"),
      on_lane(command("ssh_test_connection", RunOn::task, &test_connection, "host"), ssh_lane),
      on_lane(command("ssh_connect", RunOn::task, &connect, "host"), ssh_lane),
      command("ssh_disconnect", RunOn::task, &disconnect, "hostId"),
      // Its start never waits; its answer comes from the session's reader.
      command("ssh_exec", &exec, "hostId", "command"),
      on_lane(command("ssh_system_info", RunOn::task, &system_info, "hostId"), ssh_lane),
      command("ssh_all_status", RunOn::task, &all_status),
  };
}

}  // namespace pelkin::ssh
