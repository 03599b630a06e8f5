#pragma once
// Picks WebKit's drawing path for this machine before any web process starts.

#include <webkit2/webkit2.h>

namespace pelkin {

// Without a GPU render node WebKit composites the page's layers through software
// GL (llvmpipe), whose textures, buffers and compiled shaders held about 75 MiB
// of the main page's process; there pages are painted on the CPU without
// compositing instead. Setting LIBGL_ALWAYS_SOFTWARE counts as no GPU.
void choose_renderer();

// With software drawing, asks the pages for reduced motion (WebKit reads GTK's
// animation setting for it): every frame of a running animation is painted on
// the CPU. Call it after GTK is initialised, before any view is made.
void settle_motion();

// With software drawing, `view` paints without compositing, and the pages
// matching `allow` (null: every page) get a style sheet without live backdrop
// blur, which would be repainted on the page's thread with every change behind
// it; the glass panels keep their colour. Call it before the view loads a page.
void apply_drawing(WebKitWebView* view, const char* const* allow);

}  // namespace pelkin
