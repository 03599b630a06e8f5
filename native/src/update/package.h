#pragma once
// Unpacking a verified update package: a gzip-compressed tar of the install
// folder. Nothing may land outside the target folder: absolute paths, ".."
// and links that lead out of it are refused.
#include <cstdint>
#include <filesystem>
#include <span>

#include "lib/result.h"

namespace pelkin::update {

// `into` must not exist yet; on failure it is removed again.
Status unpack_package(std::span<const std::uint8_t> package, const std::filesystem::path& into);

}  // namespace pelkin::update
