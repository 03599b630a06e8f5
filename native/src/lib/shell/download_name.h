#pragma once
// Where a page download is saved: the folder, a safe file name and a free place in it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelkin {

// The user's download folder: the XDG one when set, else ~/Downloads.
std::string download_folder(const char* xdg_download_dir, std::string_view home);

// The suggested name with every folder part, control character and leading dot removed;
// "download" when nothing is left.
std::string safe_download_name(std::string_view suggested);

// The first of "name.ext", "name (1).ext", "name (2).ext"... in `folder` that `claim` takes
// (claim creates the file only when it does not exist yet, so two downloads never share one).
// None when every try up to a bound is taken.
std::optional<std::string> claim_download_path(const std::string& folder, const std::string& name,
                                               const std::function<bool(const std::string& path)>& claim);

}  // namespace pelkin
