// The page-callable commands of the shell, file-system, dialog, notification
// and window-state plugins, registered in that order.
#include "shell_plugins.h"

#include "../fs_plugin.h"
#include "dialogs.h"
#include "gtk_shell.h"
#include "system_open.h"

namespace pelkin {

namespace {

// Null when the label no longer names a window or the window is not a GtkShellWindow; dynamic_cast
// passes a null pointer through.
GtkWindow* caller_window(const PluginCall& call) {
  auto* window = dynamic_cast<GtkShellWindow*>(call.app.shell.window(call.window));
  return window ? window->gtk() : nullptr;
}

// The result tells whether the command is known, not whether it succeeded: a failure is sent
// through `reply` and still returns true, while false means nothing was answered.
bool shell_plugin(const std::string& command, const PluginCall& call) {
  if (command != "open") return false;
  auto path = call.args.text("path");
  if (!path) return call.reply(std::move(path).take_error()), true;
  auto opened = open_with_system(*path);
  call.reply(opened ? Outcome(Json(nullptr)) : Outcome(std::move(opened).take_error()));
  return true;
}

// No answer is given here: `reply` goes along to the dialog function. "open" and "save" share one
// function and differ only in the flag.
bool dialog_plugin(const std::string& command, const PluginCall& call) {
  if (command == "open" || command == "save") {
    show_file_dialog(caller_window(call), command == "save", call.args, call.reply);
  } else if (command == "message") {
    show_message_dialog(caller_window(call), call.args, call.reply);
  } else {
    return false;
  }
  return true;
}

// Permission is granted without asking; the first query answers a boolean, the other two the word
// "granted".
bool notification_plugin(const std::string& command, const PluginCall& call) {
  if (command == "is_permission_granted") {
    call.reply(Json(true));
  } else if (command == "request_permission" || command == "permission_state") {
    call.reply(Json("granted"));
  } else if (command == "notify" || command == "show") {
    // The fields may sit under "options" or directly in the arguments: {"options": {"title": "A"}}
    // and {"title": "A"} both give the title "A".
    const Json& options = call.args.raw().is_object() && call.args.raw().contains("options")
                              ? call.args.raw()["options"]
                              : call.args.raw();
    // A missing title becomes empty text, but one that does not decode as text fails the call. The
    // body is treated more loosely: any other type counts as empty.
    auto title = options.is_object() && options.contains("title") ? decode_value<std::string>(options["title"])
                                                                  : Result<std::string>(std::string());
    if (!title) return call.reply(std::move(title).take_error()), true;
    std::string body = options.is_object() && options.contains("body") && options["body"].is_string()
                           ? options["body"].get<std::string>()
                           : std::string();
    (void)call.app.shell.notify(*title, body);
    // The status of notify is dropped, so the page gets null whether or not the notification was
    // shown.
    call.reply(Json(nullptr));
  } else {
    return false;
  }
  return true;
}

}  // namespace

void register_shell_plugins(GtkShell& shell) {
  register_plugin("shell", shell_plugin);
  register_plugin("fs", fs_plugin);
  register_plugin("dialog", dialog_plugin);
  register_plugin("notification", notification_plugin);
  // The handler keeps a reference to `shell`, which must therefore outlive the registered plugin.
  register_plugin("window-state", [&shell](const std::string& command, const PluginCall& call) {
    if (command == "filename") {
      call.reply(Json(kWindowStateFile));
      return true;
    }
    // Read ahead for both commands below, but a failure is reported only inside them, so an
    // unknown command still returns false instead of an error about flags.
    auto flags = call.args.number("flags");
    if (command == "save_window_state") {
      if (!flags) return call.reply(std::move(flags).take_error()), true;
      auto saved = shell.save_window_state(std::uint32_t(*flags));
      call.reply(saved ? Outcome(Json(nullptr)) : Outcome(std::move(saved).take_error()));
    } else if (command == "restore_state") {
      auto label = call.args.text("label");
      if (!label) return call.reply(std::move(label).take_error()), true;
      if (!flags) return call.reply(std::move(flags).take_error()), true;
      auto restored = shell.restore_window_state(*label, std::uint32_t(*flags));
      call.reply(restored ? Outcome(Json(nullptr)) : Outcome(std::move(restored).take_error()));
    } else {
      return false;
    }
    return true;
  });
}

}  // namespace pelkin
