/*
 * Binds page command names to handlers. window_command wraps a Window method in a handler that
 * finds its window at call time, while the event handlers read their arguments first and then go
 * to app.events for subscriptions or app.shell for delivery. A step that fails inside TRY becomes
 * the command's answer, and the steps after it do not run. plugin_commands gathers these entries
 * and those of fs_commands into one list.
 */
#include "plugins.h"

#include <type_traits>

#include "fs_plugin.h"

namespace pelkin {

namespace {

// The window a window command acts on: the one named by `label`, or the caller.
Window* target_window(App& app, const Invocation& call) {
  auto label = call.args.optional_text("label");
  // A label that cannot be read is treated like an absent one and falls back to the caller without
  // an error.
  return app.shell.window(label && *label ? **label : call.window);
}

// A window action answers null, a window query its flag.
template <class R>
Command window_command(std::string_view name, R (Window::*method)()) {
  // Only the method pointer is captured. The window is looked up on each call, so one closed in
  // the meantime gives "window not found" and not a dangling pointer.
  return {name, RunOn::main_thread, [method](App& app, const Invocation& call) -> Outcome {
            Window* w = target_window(app, call);
            if (!w) return fail("window not found");
            auto value = TRY((w->*method)());
            // Decided at compile time by the method's return type: minimize returns Status and
            // answers null, is_maximized returns Result<bool> and answers true or false.
            if constexpr (std::is_same_v<R, Status>)
              return Json(nullptr);
            else
              return Json(value);
          }};
}

// The page picks the number and gets it back as the event id that unlisten expects: handler 7
// answers 7. The window's label goes with it because each page's bridge counts its handlers from
// 1.
Outcome listen(App& app, const Invocation& call) {
  auto event = TRY(call.args.text("event"));
  auto id = TRY(call.args.uint32("handler"));
  app.events.listen(call.window, event, id);
  return Json(id);
}

Outcome unlisten(App& app, const Invocation& call) {
  auto id = TRY(call.args.uint32("eventId"));
  app.events.unlisten(call.window, id);
  return Json(nullptr);
}

// A missing payload is delivered as null, so an event without data is valid.
Json payload_of(const Invocation& call) {
  const Json& args = call.args.raw();
  return args.contains("payload") ? Json(args["payload"]) : Json(nullptr);
}

Outcome emit(App& app, const Invocation& call) {
  auto event = TRY(call.args.text("event"));
  app.shell.emit(event, payload_of(call));
  return Json(nullptr);
}

// Both texts are read before anything is sent, so a bad target delivers nothing.
Outcome emit_to(App& app, const Invocation& call) {
  auto event = TRY(call.args.text("event"));
  auto target = TRY(call.args.text("target"));
  app.shell.emit_to(target, event, payload_of(call));
  return Json(nullptr);
}

}  // namespace

std::vector<Command> plugin_commands() {
  // Both toggle names lead to one method; the bridge script sends the internal one on a double
  // click in a drag region. "close" only requests closing, which the window-event handler may
  // prevent.
  std::vector<Command> list = {
      window_command("plugin:window|minimize", &Window::minimize),
      window_command("plugin:window|maximize", &Window::maximize),
      window_command("plugin:window|unmaximize", &Window::unmaximize),
      window_command("plugin:window|toggle_maximize", &Window::toggle_maximize),
      window_command("plugin:window|internal_toggle_maximize", &Window::toggle_maximize),
      window_command("plugin:window|close", &Window::request_close),
      window_command("plugin:window|hide", &Window::hide),
      window_command("plugin:window|show", &Window::show),
      window_command("plugin:window|set_focus", &Window::set_focus),
      window_command("plugin:window|unminimize", &Window::unminimize),
      window_command("plugin:window|start_dragging", &Window::start_dragging),
      window_command("plugin:window|is_maximized", &Window::is_maximized),
      window_command("plugin:window|is_minimized", &Window::is_minimized),
      window_command("plugin:window|is_visible", &Window::is_visible),
      window_command("plugin:window|is_focused", &Window::is_focused),
      window_command("plugin:window|is_fullscreen", &Window::is_fullscreen),
      {"plugin:event|listen", RunOn::main_thread, &listen},
      {"plugin:event|unlisten", RunOn::main_thread, &unlisten},
      {"plugin:event|emit", RunOn::main_thread, &emit},
      {"plugin:event|emit_to", RunOn::main_thread, &emit_to},
  };
  auto fs = fs_commands();
  list.insert(list.end(), fs.begin(), fs.end());
  return list;
}

}  // namespace pelkin
