#pragma once
// Picks WebKit's drawing path for this machine before any web process starts.

namespace pelkin {

// Without a GPU render node WebKit composites through software GL, whose buffers
// cost more than half the page's memory; there the pages are painted on the CPU
// without compositing instead. A variable the user set himself is kept.
void choose_renderer();

}  // namespace pelkin
