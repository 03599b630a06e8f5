// The one table of the program's commands. A command is added here when it is built.
#include "app_commands.h"
#include "dispatcher.h"
#include "ssh/commands.h"

namespace pelkin {

namespace {

ssh::SshManager& ssh_manager(App& app) { return app.states.get<ssh::SshManager>(); }

}  // namespace

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"app_info", RunOn::main_thread, [](App& app, const Invocation&) -> Outcome { return app_info(app); }},
      {"show_window", RunOn::main_thread, [](App& app, const Invocation&) { return show_window(app); }},
      {"hide_window", RunOn::main_thread, [](App& app, const Invocation&) { return hide_window(app); }},

      // SSH host manager
      {"ssh_list_hosts", RunOn::task, [](App& app, const Invocation&) { return ssh::list_hosts(ssh_manager(app)); }},
      {"ssh_save_host", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto host = call.args.record<ssh::SshHost>("host");
         if (!host) return fail(host.error());
         return ssh::save_host(ssh_manager(app), std::move(*host));
       }},
      {"ssh_delete_host", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto id = call.args.text("hostId");
         if (!id) return fail(id.error());
         return ssh::delete_host(ssh_manager(app), *id);
       }},
      {"ssh_test_connection", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto host = call.args.record<ssh::SshHost>("host");
         if (!host) return fail(host.error());
         return ssh::test_connection(ssh_manager(app), *host);
       }},
      {"ssh_connect", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto host = call.args.record<ssh::SshHost>("host");
         if (!host) return fail(host.error());
         return ssh::connect(ssh_manager(app), *host);
       }},
      {"ssh_disconnect", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto id = call.args.text("hostId");
         if (!id) return fail(id.error());
         return ssh::disconnect(ssh_manager(app), *id);
       }},
      {"ssh_exec", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto id = call.args.text("hostId");
         if (!id) return fail(id.error());
         auto command = call.args.text("command");
         if (!command) return fail(command.error());
         return ssh::exec(ssh_manager(app), *id, *command);
       }},
      {"ssh_system_info", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto id = call.args.text("hostId");
         if (!id) return fail(id.error());
         return ssh::system_info(ssh_manager(app), *id);
       }},
      {"ssh_all_status", RunOn::task, [](App& app, const Invocation&) { return ssh::all_status(ssh_manager(app)); }},
  };
  return table;
}

}  // namespace pelkin
