#include "page_calls.h"

#include "command_table.h"
#include "lib/shell/plugins.h"

namespace pelkin {

void handle_page_call(App& app, PageCall call, const Reply& reply) {
  if (auto allowed = app.context.permissions.check(call.command, call.window, call.local_origin); !allowed) {
    reply(std::move(allowed).take_error());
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
