#pragma once
// Where a page download is saved: the folder, a safe file name and a free place in it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelkin {

// The user's download folder: the XDG one when set, else ~/Downloads.
std::string download_folder(const char* xdg_download_dir, std::string_view home);

// The suggested name with every folder part, control character, bidirectional
// control and leading dot removed, and cut to what a file name may hold; "download"
// when nothing is left.
std::string safe_download_name(std::string_view suggested);

enum class Claim { claimed, exists, failed };

// The first of "name.ext", "name (1).ext", "name (2).ext"... in `folder` that `claim` takes
// (claim creates the file only when it does not exist yet, so two downloads never share one),
// each cut to what a file name may hold. None when a try fails other than by existing, or
// when every try up to a bound exists.
std::optional<std::string> claim_download_path(const std::string& folder, const std::string& name,
                                               const std::function<Claim(const std::string& path)>& claim);

}  // namespace pelkin
