#include "page_calls.h"

#include "command_table.h"
#include "lib/shell/plugins.h"

namespace pelkin {

namespace {

// Plugin commands pass the permission table; the program's own commands their
// entry's grant. A name that matches nothing is refused to another origin as
// well, so such a page learns nothing of the table.
bool allowed(App& app, const PageCall& call) {
  if (call.command.starts_with("plugin:"))
    return bool(app.context.permissions.check(call.command, call.window, call.local_origin));
  const Command* entry = find_command(command_table(), call.command);
  return entry ? grant_allows(entry->grant, call.window, call.local_origin) : call.local_origin;
}

}  // namespace

void handle_page_call(App& app, PageCall call, const Reply& reply) {
  if (!allowed(app, call)) {
    reply(fail("Command " + call.command + " not allowed by ACL"));
    return;
  }
  if (call.command.starts_with("plugin:")) {
    route_plugin_call(app, call.window, call.command, CommandArgs(call.command, std::move(call.args)), reply);
    return;
  }
  std::string name = call.command;
  if (!invoke_handler(app, Invocation{name, CommandArgs(name, std::move(call.args)), call.window}, reply))
    reply(fail("Command " + name + " not found"));
}

}  // namespace pelkin
