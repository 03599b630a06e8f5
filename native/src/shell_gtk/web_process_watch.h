#pragma once
// Brings a view's page back when its web process dies or stops answering.
#include <webkit2/webkit2.h>

#include <string>

namespace pelkin {

// The page reloads itself from its own address (the "main" page signs in again
// from the stored user). Each event is logged as a diagnostic line.
void watch_web_process(WebKitWebView* view, const std::string& label);

}  // namespace pelkin
