/*
 * Builds the table that maps plugin command names to handlers, all run on the main thread. Plain
 * handlers return their outcome at once; the dialog ones are deferred and pass their Reply on to
 * the dialog code. The handlers for dialogs and window state keep a reference to the shell, which
 * must therefore outlive the table and any copy of it.
 */
#include "shell_plugins.h"

#include "lib/typed_command.h"
#include "dialogs.h"
#include "gtk_shell.h"
#include "system_open.h"

namespace pelkin {

namespace {

Outcome open_path(const std::string& path) {
  TRY(open_with_system(path));
  return Json(nullptr);
}

// Accepts both {"options": {"title": ...}} and {"title": ...}. A missing title becomes empty,
// while one that decode_value rejects fails the command; a body that is missing or not a string
// becomes empty.
Outcome notify(App& app, const Invocation& call) {
  const Json& raw = call.args.raw();
  const Json& options = raw.is_object() && raw.contains("options") ? raw["options"] : raw;
  auto title = TRY(options.is_object() && options.contains("title") ? decode_value<std::string>(options["title"])
                                                                    : Result<std::string>(std::string()));
  std::string body = options.is_object() && options.contains("body") && options["body"].is_string()
                         ? options["body"].get<std::string>()
                         : std::string();
  (void)app.shell.notify(title, body);
  // The answer is null whatever the shell's notify returned.
  return Json(nullptr);
}

Outcome status_answer(Status status) {
  TRY(std::move(status));
  return Json(nullptr);
}

}  // namespace

std::vector<Command> gtk_plugin_commands(GtkShell& shell) {
  // Finds the GTK window the call came from. dynamic_cast yields null both for no window and for
  // one of another kind, so the dialog functions can receive a null parent.
  auto parent = [&shell](const Invocation& call) {
    auto* window = dynamic_cast<GtkShellWindow*>(shell.window(call.window));
    return window ? window->gtk() : nullptr;
  };
  // One factory serves open and save; the flag is captured by value because the handler runs long
  // after this function has returned.
  auto file_dialog = [parent](bool save) {
    return [parent, save](App&, const Invocation& call, Reply reply) {
      show_file_dialog(parent(call), save, call.args, reply);
    };
  };
  auto fixed = [](Json value) { return [value](App&, const Invocation&) -> Outcome { return value; }; };
  return {
      command("plugin:shell|open", RunOn::main_thread, &open_path, "path"),
      {"plugin:dialog|open", RunOn::main_thread_deferred, nullptr, file_dialog(false)},
      {"plugin:dialog|save", RunOn::main_thread_deferred, nullptr, file_dialog(true)},
      {"plugin:dialog|message", RunOn::main_thread_deferred, nullptr,
       [parent](App&, const Invocation& call, Reply reply) { show_message_dialog(parent(call), call.args, reply); }},
      {"plugin:notification|is_permission_granted", RunOn::main_thread, fixed(true)},
      {"plugin:notification|request_permission", RunOn::main_thread, fixed("granted")},
      {"plugin:notification|permission_state", RunOn::main_thread, fixed("granted")},
      {"plugin:notification|notify", RunOn::main_thread, &notify},
      {"plugin:notification|show", RunOn::main_thread, &notify},
      {"plugin:window-state|filename", RunOn::main_thread, fixed(kWindowStateFile)},
      {"plugin:window-state|save_window_state", RunOn::main_thread,
       [&shell](App&, const Invocation& call) -> Outcome {
         // TRY leaves with the decoding error, so the shell is reached only with valid flags.
         auto flags = TRY(call.args.uint32("flags"));
         return status_answer(shell.save_window_state(flags));
       }},
      {"plugin:window-state|restore_state", RunOn::main_thread,
       [&shell](App&, const Invocation& call) -> Outcome {
         auto label = TRY(call.args.text("label"));
         auto flags = TRY(call.args.uint32("flags"));
         return status_answer(shell.restore_window_state(label, flags));
       }},
  };
}

}  // namespace pelkin
