// A Range header against a file size: an answer always lies inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lib/media_files.h"

using namespace pelkin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t file_size = 0;
  std::memcpy(&file_size, data, 8);
  file_size %= (std::uint64_t(1) << 40);
  std::string_view header(reinterpret_cast<const char*>(data) + 8, size - 8);
  auto range = parse_byte_range(header, file_size);
  if (range && *range) {
    const ByteRange r = **range;
    if (r.first > r.last || r.last >= file_size) std::abort();
  }
  (void)query_value(header, "path");
  return 0;
}
