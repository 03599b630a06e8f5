#pragma once
// Keeps a window's view on the program's own pages: web and mail addresses it
// is sent to open outside, through the desktop; every other address, and any
// new window, is refused.
#include <webkit2/webkit2.h>

namespace pelkin {

void keep_on_own_pages(WebKitWebView* view);

}  // namespace pelkin
