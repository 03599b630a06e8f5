#include "commands.h"

#include "metrics.h"
#include "remote_exec.h"

namespace pelkin::ssh {

Outcome list_hosts(SshManager& manager) {
  Json list = Json::array();
  for (const auto& h : manager.list_hosts()) list.push_back(h.to_json());
  return list;
}

Outcome save_host(SshManager& manager, SshHost host) {
  if (auto s = manager.save_host(std::move(host)); !s) return fail(s.error());
  return Json(nullptr);
}

Outcome delete_host(SshManager& manager, const std::string& host_id) {
  if (auto s = manager.delete_host(host_id); !s) return fail(s.error());
  return Json(nullptr);
}

Outcome test_connection(SshManager& manager, const SshHost& host) {
  auto r = manager.test_connection(host);
  if (!r) return fail(r.error());
  return Json(*r);
}

Outcome connect(SshManager& manager, const SshHost& host) {
  if (auto s = manager.connect(host); !s) return fail(s.error());
  return Json(nullptr);
}

Outcome disconnect(SshManager& manager, const std::string& host_id) {
  manager.disconnect(host_id);
  return Json(nullptr);
}

Outcome exec(SshManager& manager, const std::string& host_id, const std::string& command) {
  ExecLimits limits;
  limits.request = manager.timeouts().request;
  auto out = exec_command(manager, host_id, command, limits);
  if (!out) return fail(out.error());
  return Json(*out);
}

Outcome system_info(SshManager& manager, const std::string& host_id) {
  auto info = get_system_info(manager, host_id);
  if (!info) return fail(info.error());
  return info->to_json();
}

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

}  // namespace pelkin::ssh
