#pragma once
// Unpacking a verified update package: a gzip-compressed tar of the install
// folder. Nothing may land outside the target folder: absolute paths, ".."
// and links that lead out of it are refused.
#include <filesystem>

#include "base/result.h"

namespace pelkin::update {

// Reads the package file in pieces. `into` must not exist yet; on failure it is removed again.
Status unpack_package(const std::filesystem::path& package, const std::filesystem::path& into);

// Makes an unpacked folder final: no set-id bits and nothing writable by group
// or others, readable and changeable by its owner, and every file and folder
// flushed to disk, so that a power loss after the swap finds the files whole.
Status seal_folder(const std::filesystem::path& folder);

// Flushes a folder's entries (such as the names a rename changed) to disk.
void sync_folder(const std::filesystem::path& folder);

}  // namespace pelkin::update
