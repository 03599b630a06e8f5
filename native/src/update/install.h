#pragma once
// Putting a verified package in place of the install folder (the folder of the
// running program, with the program and what it keeps beside it). The new
// folder is unpacked beside the old one, flushed to disk and swapped in by one
// exchange of the two names, so the install path always names a whole program
// (on a file system without that exchange, by two renames); the old folder is
// kept until the new program has come up.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "lib/unique_fd.h"
#include "staging.h"

namespace pelkin::update {

// The file that marks a folder as a Pelkin install folder, written by the release
// script: only such a folder is ever replaced.
inline constexpr const char* kInstallMarker = ".pelkin-install";
// The program's file name inside the install folder.
inline constexpr const char* kProgramName = "pelkin";

struct Swapped {
  std::filesystem::path install;                  // now holding the new release
  std::optional<std::filesystem::path> replaced;  // the old folder, while this user keeps it
  std::shared_ptr<UniqueFd> keeper;               // or the channel to the privileged step that keeps it
  std::shared_ptr<UniqueFd> lock;                 // the update lock (update_lock.h) while this user keeps it
};

// The folder of the running program.
std::filesystem::path running_install_folder();

// Fails unless `install` holds the marker of an install folder.
Status check_install_folder(const std::filesystem::path& install);

// Where the package of an install goes: beside the install folder, under the
// update lock, when this user may change that folder; else under the temporary
// directory (the privileged step then locks and unpacks beside the install).
Result<Staging> stage_for(const std::filesystem::path& install);

// The verified package of `staging` in place of the install folder. Staged
// elsewhere than beside it, the package goes through the privileged step (run
// by `pkexec`), which checks it again and keeps the old folder.
Result<Swapped> install_package(const Staging& staging, std::string_view signature,
                                const std::filesystem::path& install, const std::filesystem::path& pkexec);

// Unpacks the staged package into the staging folder, checks and seals it, and
// swaps it in for `install`; returns the old folder, moved aside beside it.
Result<std::filesystem::path> unpack_and_swap(const Staging& staging, const std::filesystem::path& install);

// Puts the old folder back: the install path names the old program again, and
// `old` the new folder (or `aside`, a free name beside them, where the file
// system cannot exchange names). Only system calls, so a process forked from a
// threaded one may call it.
bool put_back(const char* install, const char* old, const char* aside);

// Puts the old folder back when the new program could not be started, itself
// or through the privileged step's keeper, and removes the new one. A failure
// says where the old program is.
Status roll_back(const Swapped& swapped);

// The folder a started program was told it replaced, removed when it is really
// an old install folder beside `install`.
void remove_replaced_install(const std::filesystem::path& replaced, const std::filesystem::path& install);

}  // namespace pelkin::update
