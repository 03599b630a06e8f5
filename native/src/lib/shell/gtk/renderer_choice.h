#pragma once
// Picks WebKit's drawing path for this machine before any web process starts.

namespace pelkin {

// Without a GPU render node WebKit paints and composites through software GL,
// whose GL buffers cost more than half the page's memory; there the pages are
// painted on the CPU into shared-memory buffers and composited by a single
// software GL thread instead. A variable the user set himself is kept.
void choose_renderer();

}  // namespace pelkin
