#pragma once
// The application icon at the sizes window managers and tray hosts show, each
// _NET_WM_ICON entry and tray pixmap no larger than it is shown.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "config/compiled_context.h"

namespace pelkin {

// `size` pixels square, scaled once from the compiled icon (main thread only;
// kept until exit); null when there is no icon.
GdkPixbuf* icon_at(const WindowIcon& icon, int size);

}  // namespace pelkin
