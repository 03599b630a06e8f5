#include "download_name.h"

namespace pelkin {

std::string download_folder(const char* xdg_download_dir, std::string_view home) {
  if (xdg_download_dir && *xdg_download_dir) return xdg_download_dir;
  std::string folder(home);
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + "/Downloads";
}

std::string safe_download_name(std::string_view suggested) {
  if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
    suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) name += c;
  }
  auto first = name.find_first_not_of(". ");
  auto last = name.find_last_not_of(' ');
  name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
  return name.empty() ? "download" : name;
}

std::optional<std::string> claim_download_path(const std::string& folder, const std::string& name,
                                               const std::function<bool(const std::string& path)>& claim) {
  constexpr int kMaxTries = 10000;
  // "photo.tar.gz" numbers as "photo.tar (1).gz"; a name with no point numbers at its end.
  auto point = name.rfind('.');
  std::string stem = point == std::string::npos || point == 0 ? name : name.substr(0, point);
  std::string extension = stem.size() == name.size() ? "" : name.substr(point);
  for (int n = 0; n < kMaxTries; ++n) {
    std::string path = folder + "/" + (n == 0 ? name : stem + " (" + std::to_string(n) + ")" + extension);
    if (claim(path)) return path;
  }
  return std::nullopt;
}

}  // namespace pelkin
