#pragma once
// Picks WebKit's drawing path for this machine before any web process starts.

#include <webkit2/webkit2.h>

namespace pelkin {

// Without a GPU render node WebKit paints and composites through software GL,
// whose GL buffers cost more than half the page's memory; there the pages are
// painted on the CPU into shared-memory buffers and composited by a single
// software GL thread instead. A variable the user set himself is kept.
void choose_renderer();

// With software drawing, asks the pages for reduced motion (WebKit reads GTK's
// animation setting for it): every frame of a running animation is composited
// by software GL, so one spinner kept a core busy and tripled the time of a page
// call. Call it after GTK is initialised, before any view is made.
void settle_motion();

// With software drawing, the pages matching `allow` (null: every page) get a
// style sheet without live backdrop blur; the glass panels keep their colour.
void add_drawing_style(WebKitUserContentManager* ucm, const char* const* allow);

}  // namespace pelkin
