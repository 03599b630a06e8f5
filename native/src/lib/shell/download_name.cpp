#include "download_name.h"

#include <array>

#include "base/utf8.h"

namespace pelkin {

namespace {

constexpr std::size_t kMaxNameBytes = 255;  // a file name's limit on Linux file systems
constexpr int kMaxTries = 10000;
constexpr std::size_t kLongestNumber = 7;  // " (9999)"
constexpr std::size_t kLongestCharacter = 4;

// Characters that turn the order text is shown in: "photo\u202Egpj.exe" reads as
// "photoexe.jpg".
constexpr std::array<std::string_view, 12> kDirectionControls = {
    "\u200E", "\u200F", "\u061C",                      // marks
    "\u202A", "\u202B", "\u202C", "\u202D", "\u202E",  // embeddings and overrides
    "\u2066", "\u2067", "\u2068", "\u2069",            // isolates
};

// The length of a control character (C0, DEL, C1 or a direction control) at the start of
// `text`, or 0.
std::size_t control_character_at(std::string_view text) {
  auto byte = static_cast<unsigned char>(text[0]);
  if (byte < 0x20 || byte == 0x7f) return 1;
  if (byte == 0xC2 && text.size() >= 2 && static_cast<unsigned char>(text[1]) >= 0x80 &&
      static_cast<unsigned char>(text[1]) <= 0x9F)
    return 2;
  for (std::string_view control : kDirectionControls)
    if (text.starts_with(control)) return control.size();
  return 0;
}

struct NameParts {
  std::string_view stem, extension;
};

// "photo.tar.gz" is "photo.tar" and ".gz"; a name with no point, only a leading one, or an
// extension leaving no room for a stem and a number beside it, is all stem.
NameParts split_name(std::string_view name) {
  auto point = name.rfind('.');
  if (point == std::string_view::npos || point == 0 ||
      name.size() - point + kLongestNumber + kLongestCharacter > kMaxNameBytes)
    return {name, {}};
  return {name.substr(0, point), name.substr(point)};
}

// The stem, cut at a character's start, then `number` and the extension, in at most 255 bytes.
std::string fit_name(NameParts parts, std::string_view number) {
  std::size_t room = kMaxNameBytes - number.size() - parts.extension.size();
  std::string_view stem = parts.stem;
  if (stem.size() > room) stem = stem.substr(0, utf8_character_start(stem, room));
  std::string name(stem);
  name += number;
  name += parts.extension;
  return name;
}

}  // namespace

std::string download_folder(const char* xdg_download_dir, std::string_view home) {
  if (xdg_download_dir && *xdg_download_dir) return xdg_download_dir;
  std::string folder(home);
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + "/Downloads";
}

std::string safe_download_name(std::string_view suggested) {
  if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  while (!suggested.empty()) {
    std::size_t control = control_character_at(suggested);
    if (!control) name += suggested[0];
    suggested.remove_prefix(control ? control : 1);
  }
  auto first = name.find_first_not_of(". ");
  auto last = name.find_last_not_of(' ');
  name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
  return name.empty() ? "download" : fit_name(split_name(name), "");
}

std::optional<std::string> claim_download_path(const std::string& folder, const std::string& name,
                                               const std::function<Claim(const std::string& path)>& claim) {
  const NameParts parts = split_name(name);
  for (int n = 0; n < kMaxTries; ++n) {
    std::string path = folder + "/" + fit_name(parts, n == 0 ? "" : " (" + std::to_string(n) + ")");
    switch (claim(path)) {
      case Claim::claimed:
        return path;
      case Claim::exists:
        continue;
      case Claim::failed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace pelkin
