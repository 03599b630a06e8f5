/*
 * Binds a fixed set of file-system command names to one handler that fails whatever its arguments
 * are.
 */
#include "fs_plugin.h"

namespace pelkin {

namespace {

Outcome refuse_path(App&, const Invocation& call) {
  auto path = call.args.optional_text("path");
  // A path that is absent or cannot be read is shown as empty text, so the call still ends in this
  // same refusal.
  return fail("forbidden path: " + (path && *path ? **path : std::string()));
}

}  // namespace

std::vector<Command> fs_commands() {
  std::vector<Command> list;
  for (std::string_view name :
       {"plugin:fs|exists", "plugin:fs|mkdir", "plugin:fs|read_dir", "plugin:fs|read_file", "plugin:fs|read_text_file",
        "plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next"})
    list.push_back({name, RunOn::main_thread, &refuse_path});
  return list;
}

}  // namespace pelkin
