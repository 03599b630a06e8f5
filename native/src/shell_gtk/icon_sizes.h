#pragma once
// The application icon at the sizes window managers and tray hosts show. The
// compiled icon is 1024 pixels square: handed to X as it is, it cost every
// window's first show 50-100 ms (its 8 MiB _NET_WM_ICON property and pixmap).
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "config/compiled_context.h"

namespace pelkin {

// `size` pixels square, scaled once from the compiled icon (main thread only;
// kept until exit); null when there is no icon.
GdkPixbuf* icon_at(const WindowIcon& icon, int size);

}  // namespace pelkin
