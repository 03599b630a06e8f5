#pragma once
// Page downloads (an <a download> of a blob or data address) saved into the user's download
// folder under a name of their own, with a notification naming the file.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace pelkin {

using DownloadNotice = std::function<void(const std::string& title, const std::string& body)>;

// Handles every download the context starts; `notice` outlives the context.
void save_page_downloads(WebKitWebContext* context, const DownloadNotice* notice);

}  // namespace pelkin
