/*
 * Moves the user from the login window to the main one, and answers page calls about the main
 * window's state and notifications. The payload is decoded first; window work then goes to the
 * main thread in separate steps, with the wait between them spent on the calling thread. Window
 * and notification failures are not reported to the page.
 */
#include "login_commands.h"

#include <thread>

#include "lib/json_decode.h"

namespace pelkin {

Result<LoginPayload> LoginPayload::from_json(const Json& value) {
  // The array form is positional: ["abc", null] gives token "abc" and a null user, while three
  // elements are refused.
  if (value.is_array()) {
    if (value.size() != 2)
      return fail("invalid length " + std::to_string(value.size()) + ", expected struct LoginPayload with 2 elements");
    return LoginPayload{TRY(decode_value<std::string>(value[0])), value[1]};
  }
  LoginPayload payload;
  TRY(RecordReader(value, "LoginPayload").required("token", payload.token).finish());
  // Looked up apart from the reader so that null and absent stay distinct:
  // {"token":"t","user":null} passes, {"token":"t"} fails.
  auto user = value.find("user");  // any value, null included
  if (user == value.end()) return fail("missing field `user`");
  payload.user = *user;
  return payload;
}

Json LoginPayload::to_json() const { return Json{{"token", token}, {"user", user}}; }

Outcome transition_to_main(App& app, const LoginPayload& payload) {
  app.shell.run_on_main([&] {
    Window* main = app.shell.window("main");
    if (!main) return;
    app.shell.emit("login-success", payload.to_json());
    (void)main->show();
    (void)main->set_focus();
    (void)main->center();
  });
  std::this_thread::sleep_for(kHandOverDelay);
  // Destroyed, not asked to close: a close request on "login" ends the program.
  app.shell.run_on_main([&] {
    if (Window* login = app.shell.window("login")) (void)login->destroy();
  });
  return Json(nullptr);
}

Outcome is_main_window_active(App& app) {
  bool active = false;
  // The result is read right after this call, which relies on run_on_main finishing the function
  // before it returns. A state that cannot be read counts as false.
  app.shell.run_on_main([&] {
    Window* main = app.shell.window("main");
    if (!main) return;
    auto visible = main->is_visible();
    auto focused = main->is_focused();
    active = visible && *visible && focused && *focused;
  });
  return Json(active);
}

Outcome send_native_notification(App& app, const std::string& title, const std::string& body) {
  (void)app.shell.notify(title, body);
  return Json(nullptr);
}

}  // namespace pelkin
