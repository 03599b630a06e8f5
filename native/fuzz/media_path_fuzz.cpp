// The media address's checks: a path (up to the first NUL) and first bytes
// (after it). Whatever is admitted is a playable file outside the kernel's trees.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/media_files.h"

using namespace pelkin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto nul = input.find('\0');
  std::string path(input.substr(0, nul));
  std::string_view head = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  (void)media_kind_of_name(path);
  (void)media_kind_of_bytes(head);
  (void)is_pseudo_file_path(path);
  if (auto real = playable_media_file(path)) {
    if (is_pseudo_file_path(*real) || media_kind_of_name(*real) == MediaKind::none) std::abort();
  }
  if (auto decoded = query_value(input, "path")) (void)playable_media_file(*decoded);
  return 0;
}
