// The one table of the program's commands. A command is added here when it is built.
#include "app_commands.h"
#include "dispatcher.h"
#include "login_commands.h"

namespace pelkin {

const std::vector<Command>& command_table() {
  static const std::vector<Command> table = {
      {"app_info", RunOn::main_thread, [](App& app, const Invocation&) -> Outcome { return app_info(app); }},
      {"show_window", RunOn::main_thread, [](App& app, const Invocation&) { return show_window(app); }},
      {"hide_window", RunOn::main_thread, [](App& app, const Invocation&) { return hide_window(app); }},

      // Login hand-over and the main window's state.
      {"transition_to_main", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto payload = call.args.record<LoginPayload>("payload");
         if (!payload) return std::move(payload).take_error();
         return transition_to_main(app, *payload);
       }},
      {"is_main_window_active", RunOn::task, [](App& app, const Invocation&) { return is_main_window_active(app); }},
      {"send_native_notification", RunOn::task,
       [](App& app, const Invocation& call) -> Outcome {
         auto title = call.args.text("title");
         if (!title) return std::move(title).take_error();
         auto body = call.args.text("body");
         if (!body) return std::move(body).take_error();
         return send_native_notification(app, *title, *body);
       }},
  };
  return table;
}

}  // namespace pelkin
