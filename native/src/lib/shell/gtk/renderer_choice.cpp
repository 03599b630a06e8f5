#include "renderer_choice.h"

#include <glib.h>

namespace pelkin {

namespace {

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
  bool software = (forced && *forced && g_strcmp0(forced, "0") != 0) || !has_render_node();
  if (!software) return;
  // Measured under Xvfb with llvmpipe: compositing through software GL holds ~70 MiB more in
  // the main page's process than painting on the CPU without it.
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
  // Each llvmpipe rendering thread keeps buffers of its own in every process that sets up GL,
  // which WebKit still does for its display connection.
  g_setenv("LP_NUM_THREADS", "1", FALSE);
}

}  // namespace pelkin
