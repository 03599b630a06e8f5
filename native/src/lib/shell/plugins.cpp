#include "plugins.h"

#include <mutex>

namespace pelkin {

namespace {

// The window a window command acts on: the one named by `label`, or the caller.
Window* target_window(const PluginCall& call) {
  auto label = call.args.optional_text("label");
  return call.app.shell.window(label && *label ? **label : call.window);
}

Outcome status_reply(const Status& s) {
  if (!s) return fail(s.error());
  return Json(nullptr);
}

Outcome bool_reply(const Result<bool>& r) {
  if (!r) return fail(r.error());
  return Json(*r);
}

bool window_plugin(const std::string& command, const PluginCall& call) {
  using Action = Status (Window::*)();
  using Query = Result<bool> (Window::*)();
  static const std::map<std::string, Action> actions = {
      {"minimize", &Window::minimize},     {"maximize", &Window::maximize},
      {"unmaximize", &Window::unmaximize}, {"toggle_maximize", &Window::toggle_maximize},
      {"internal_toggle_maximize", &Window::toggle_maximize},
      {"close", &Window::request_close},   {"hide", &Window::hide},
      {"show", &Window::show},             {"set_focus", &Window::set_focus},
      {"unminimize", &Window::unminimize}, {"start_dragging", &Window::start_dragging},
  };
  static const std::map<std::string, Query> queries = {
      {"is_maximized", &Window::is_maximized}, {"is_minimized", &Window::is_minimized},
      {"is_visible", &Window::is_visible},     {"is_focused", &Window::is_focused},
      {"is_fullscreen", &Window::is_fullscreen},
  };
  auto a = actions.find(command);
  auto q = queries.find(command);
  if (a == actions.end() && q == queries.end()) return false;
  Window* w = target_window(call);
  if (!w) {
    call.reply(fail("window not found"));
  } else if (a != actions.end()) {
    call.reply(status_reply((w->*(a->second))()));
  } else {
    call.reply(bool_reply((w->*(q->second))()));
  }
  return true;
}

bool event_plugin(const std::string& command, const PluginCall& call) {
  const auto& args = call.args;
  if (command == "listen") {
    auto event = args.text("event");
    if (!event) return call.reply(std::move(event).take_error()), true;
    auto id = args.number("handler");
    if (!id) return call.reply(std::move(id).take_error()), true;
    call.app.events.listen(call.window, *event, static_cast<std::uint32_t>(*id));
    call.reply(Json(static_cast<std::uint32_t>(*id)));
  } else if (command == "unlisten") {
    auto id = args.number("eventId");
    if (!id) return call.reply(std::move(id).take_error()), true;
    call.app.events.unlisten(call.window, static_cast<std::uint32_t>(*id));
    call.reply(Json(nullptr));
  } else if (command == "emit" || command == "emit_to") {
    auto event = args.text("event");
    if (!event) return call.reply(std::move(event).take_error()), true;
    Json payload = args.raw().contains("payload") ? Json(args.raw()["payload"]) : Json(nullptr);
    if (command == "emit") {
      call.app.shell.emit(*event, payload);
    } else {
      auto target = args.text("target");
      if (!target) return call.reply(std::move(target).take_error()), true;
      call.app.shell.emit_to(*target, *event, payload);
    }
    call.reply(Json(nullptr));
  } else {
    return false;
  }
  return true;
}

std::mutex plugins_mutex;  // guards plugins()
std::map<std::string, Plugin>& plugins() {
  static std::map<std::string, Plugin> table = {{"window", window_plugin}, {"event", event_plugin}};
  return table;
}

}  // namespace

void register_plugin(const std::string& name, Plugin plugin) {
  std::lock_guard lock(plugins_mutex);
  plugins()[name] = std::move(plugin);
}

void route_plugin_call(App& app, const std::string& window, const std::string& full_name, const CommandArgs& args,
                       const Reply& reply) {
  std::string rest = full_name.substr(std::string("plugin:").size());
  auto bar = rest.find('|');
  std::string plugin = rest.substr(0, bar);
  std::string command = bar == std::string::npos ? "" : rest.substr(bar + 1);
  Plugin handler;
  {
    std::lock_guard lock(plugins_mutex);
    auto it = plugins().find(plugin);
    if (it != plugins().end()) handler = it->second;
  }
  if (!handler) return reply(fail("plugin " + plugin + " not found"));
  if (!handler(command, PluginCall{app, window, args, reply})) reply(fail("Command " + command + " not found"));
}

}  // namespace pelkin
