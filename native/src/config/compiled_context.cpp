/*
 * Assembles the program's fixed settings into one CompiledContext: the two windows, the plugin
 * settings, the identity, the icon and a pointer to the assets. The version text is set first and
 * then parsed for the package identity, so a malformed one stops the build of the context through
 * `fatal`.
 */
#include "compiled_context.h"

#include "base/fatal.h"
#include "build_settings.h"
#include "window_icon.h"

namespace pelkin {

namespace {

std::vector<WindowSpec> window_list() {
  WindowSpec login;
  login.label = "login";
  login.url = "index.html";
  login.title = "Pelkin Login";
  login.width = 420, login.height = 600;
  // Equal minimum and maximum sizes pin the window at 420 by 600, besides `resizable` being false.
  login.min_width = 420, login.min_height = 600;
  login.max_width = 420, login.max_height = 600;
  login.resizable = false;
  login.center = true;
  login.decorations = false;
  login.always_on_top = true;
  login.visible = true;

  WindowSpec main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Pelkin";
  main.width = 1280, main.height = 800;
  main.min_width = 900, main.min_height = 600;
  main.resizable = true;
  main.center = true;
  main.decorations = false;
  // Created hidden, unlike the login window.
  main.visible = false;
  return {login, main};
}

std::string update_endpoint(const char* host) {
  // The names in double braces stay in the text as placeholders; only the host is filled in here.
  return std::string("http://") + host + ":3005/api/update/check/{{target}}/{{arch}}/{{current_version}}";
}

}  // namespace

CompiledContext build_context(const AssetStore& assets) {
  CompiledContext ctx;
  auto& c = ctx.config;
  c.windows = window_list();
  c.dev_url = "http://localhost:5173/";
  // Brace depth decides the JSON type: {{"active", true}} is an object, while {"active", true}
  // would be an array of two values.
  c.plugins = Json{
      {"global-shortcut", {{"active", true}}},
      {"updater",
       {{"active", true},
        {"endpoints", {update_endpoint(PELKIN_UPDATE_HOST_LOCAL), update_endpoint(PELKIN_UPDATE_HOST_PUBLIC)}},
        {"pubkey", PELKIN_UPDATE_PUBKEY},
        {"windows", {{"installMode", "passive"}}}}}};
  c.product_name = "Pelkin";
  c.version = PELKIN_VERSION;
  c.identifier = PELKIN_IDENTIFIER;
  c.platform = PELKIN_PLATFORM;

  auto version = parse_semver(c.version);
  if (!version) fatal(version.error());
  ctx.package = {"Pelkin", *version, "", "Pelkin AI Desktop Application", "pelkin-desktop"};
  ctx.icon = {kWindowIconSize, kWindowIconSize, window_icon_rgba()};
  // Borrowed, not copied: `assets` must outlive the context.
  ctx.assets = &assets;
  return ctx;
}

}  // namespace pelkin
