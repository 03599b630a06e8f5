/*
 * Settles once whether this machine draws in software and keeps the answer in one flag that the
 * later steps read. Until choose_renderer has run the flag is false, and settle_motion and
 * apply_drawing change nothing.
 */
#include "renderer_choice.h"

#include <gtk/gtk.h>

namespace pelkin {

namespace {

bool software_drawing = false;

bool has_render_node() {
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (!dir) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir))
    if (g_str_has_prefix(name, "renderD")) found = true;
  g_dir_close(dir);
  return found;
}

}  // namespace

void choose_renderer() {
  const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  // Unset, empty and "0" leave the decision to the device scan; "1" selects software drawing
  // without scanning.
  software_drawing = (forced && *forced && g_strcmp0(forced, "0") != 0) || !has_render_node();
}

void settle_motion() {
  if (software_drawing) g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
}

void apply_drawing(WebKitWebView* view, const char* const* allow) {
  if (!software_drawing) return;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
      "*, *::before, *::after { -webkit-backdrop-filter: none !important; backdrop-filter: none !important; }",
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, allow, nullptr);
  webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view), sheet);
  // The content manager holds its own reference to the sheet, so this one can go.
  webkit_user_style_sheet_unref(sheet);
}

}  // namespace pelkin
