#include "page_calls.h"

namespace pelkin {

namespace {

// The entry's grant decides. A name that matches nothing is refused as well
// when it names a plugin command, as every plugin command the table lacks is
// ungranted, or when it comes from another origin, so such a page learns
// nothing of the table.
bool allowed(const Command* entry, const PageCall& call) {
  if (entry) return grant_allows(entry->grant, call.window, call.local_origin);
  return call.local_origin && !call.command.starts_with("plugin:");
}

}  // namespace

void handle_page_call(const std::vector<Command>& table, App& app, PageCall call, const Reply& reply) {
  const Command* entry = find_command(table, call.command);
  if (!allowed(entry, call)) return reply(fail("Command " + call.command + " not allowed by ACL"));
  if (!entry) return reply(fail("Command " + call.command + " not found"));
  std::string name = call.command;
  run_command(*entry, app, Invocation{name, CommandArgs(name, std::move(call.args)), call.window}, reply);
}

}  // namespace pelkin
