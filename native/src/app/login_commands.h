#pragma once
// The login hand-over and the main window's state, as page commands. They run
// as tasks; their window work is done on the main thread.
#include <chrono>
#include <string>

#include "lib/app.h"

namespace pelkin {

struct LoginPayload {
  std::string token;
  Json user;  // passed on untouched

  // An object with `token` and `user`, or an array [token, user].
  static Result<LoginPayload> from_json(const Json& value);
  Json to_json() const;
};

// Time between bringing "main" forward and closing "login".
inline constexpr std::chrono::milliseconds kHandOverDelay{300};

Outcome transition_to_main(App& app, const LoginPayload& payload);
Outcome is_main_window_active(App& app);
Outcome send_native_notification(App& app, const std::string& title, const std::string& body);

}  // namespace pelkin
