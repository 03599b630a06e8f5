#pragma once
// Putting a verified package in place of the install folder (the folder of the
// running program, with the program and what it keeps beside it). The new
// folder is unpacked beside the old one and swapped in by two renames; the old
// folder is kept until the new program has started, which then removes it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "lib/result.h"

namespace pelkin::update {

// The file that marks a folder as a Pelkin install folder, written by the release
// script: only such a folder is ever replaced.
inline constexpr const char* kInstallMarker = ".pelkin-install";
// The program's file name inside the install folder.
inline constexpr const char* kProgramName = "pelkin";

struct Swapped {
  std::filesystem::path install;                  // now holding the new release
  std::optional<std::filesystem::path> replaced;  // the old folder, while it is kept
};

// The folder of the running program.
std::filesystem::path running_install_folder();

// Verified bytes in, new folder in place. Where the folder beside the install
// is not writable, the swap is made with administrator rights through pkexec
// (which removes the old folder at once: a second prompt would be needed later).
Result<Swapped> install_package(std::span<const std::uint8_t> package, const std::filesystem::path& install);

// Puts the old folder back when the new program could not be started.
Status roll_back(const Swapped& swapped);

// The privileged swap on its own: `staging` is an unpacked, checked folder anywhere.
Status swap_with_rights(const std::filesystem::path& staging, const std::filesystem::path& install,
                        const std::filesystem::path& pkexec);

// The folder a started program was told it replaced, removed when it is really
// an old install folder beside `install`.
void remove_replaced_install(const std::filesystem::path& replaced, const std::filesystem::path& install);

}  // namespace pelkin::update
