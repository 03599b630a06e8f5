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
  software_drawing = (forced && *forced && g_strcmp0(forced, "0") != 0) || !has_render_node();
  if (!software_drawing) return;
  // Both keep the compositing path, so drawing and WebDriver screenshots work as
  // on a GPU; turning DMA-BUF or compositing off instead stalls screenshots.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  g_setenv("WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1", FALSE);
  // Each llvmpipe rendering thread keeps buffers of its own in every process
  // with a GL context; one thread is enough for compositing a window's layers.
  g_setenv("LP_NUM_THREADS", "1", FALSE);
}

void settle_motion() {
  if (software_drawing) g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
}

void add_drawing_style(WebKitUserContentManager* ucm, const char* const* allow) {
  if (!software_drawing) return;
  // Each blurred backdrop keeps composited layers and their copies of what lies behind: about
  // 60 MiB in the main page's process, and most of the compositing work on every frame.
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
      "*, *::before, *::after { -webkit-backdrop-filter: none !important; backdrop-filter: none !important; }",
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, allow, nullptr);
  webkit_user_content_manager_add_style_sheet(ucm, sheet);
  webkit_user_style_sheet_unref(sheet);
}

}  // namespace pelkin
