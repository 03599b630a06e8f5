/*
 * Checks an address against may_open_with_system before GIO launches the desktop's default program
 * for it, and turns a refusal or launch error into a failed Status.
 */
#include "system_open.h"

#include <gio/gio.h>

#include "lib/shell/open_scope.h"

namespace pelkin {

Status open_with_system(const std::string& address) {
  if (!may_open_with_system(address)) return fail("only http, https, mailto and tel addresses may be opened");
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
    std::string why = error ? error->message : "no program opens " + address;
    if (error) g_error_free(error);
    return fail(why);
  }
  return done();
}

}  // namespace pelkin
