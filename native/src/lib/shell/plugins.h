#pragma once
// The shell's own page-callable commands ("plugin:<name>|<command>"), run on
// the main thread where page calls arrive.
#include <functional>
#include <map>
#include <string>

#include "../app.h"
#include "../command_args.h"
#include "../reply.h"

namespace pelkin {

struct PluginCall {
  App& app;
  const std::string& window;  // calling window's label
  const CommandArgs& args;
  const Reply& reply;
};

// A plugin answers the commands it has (returning true) through the call's reply.
using Plugin = std::function<bool(const std::string& command, const PluginCall& call)>;

// Adds a plugin under its name; the window and event plugins are always there.
void register_plugin(const std::string& name, Plugin plugin);

void route_plugin_call(App& app, const std::string& window, const std::string& full_name, const CommandArgs& args,
                       const Reply& reply);

}  // namespace pelkin
