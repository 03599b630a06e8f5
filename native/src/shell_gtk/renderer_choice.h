#pragma once
// Picks WebKit's drawing path for this machine before any web process starts.

#include <webkit2/webkit2.h>

namespace pelkin {

// Without a GPU render node WebKit paints and composites through software GL,
// whose GL buffers cost more than half the page's memory; there the pages are
// painted on the CPU into shared-memory buffers and composited by a single
// software GL thread instead. A variable the user set himself is kept.
void choose_renderer();

// With software drawing, the pages matching `allow` (null: every page) get a
// style sheet without live backdrop blur; the glass panels keep their colour.
void add_drawing_style(WebKitUserContentManager* ucm, const char* const* allow);

}  // namespace pelkin
