#pragma once
// Files only the user may read, replaced whole so a reader never sees half of one.
#include <filesystem>
#include <string>

#include "base/result.h"

namespace pelkin {

// Writes `text` to a temporary file (0600) beside `path`, then renames it over
// `path`. Missing directories are created 0700.
Status write_private_file(const std::filesystem::path& path, const std::string& text);

// The whole of a regular file of at most `max_size` bytes, or why it could not be read.
Result<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_size);

}  // namespace pelkin
