#pragma once
// The install with administrator rights, for an install folder this user may
// not change. pkexec, by its fixed path, runs the install folder's own program
// (root's file, so as trusted as root) with the one fixed argument
// `--install-update`; the signature and the package reach it on its standard
// input. As root it takes the update lock, removes what earlier privileged
// installs left (a keeper that ended without its word leaves the old folder),
// reads the package once into a folder of its own beside the install, checks the
// signature with its compiled-in key and that the package is newer than
// itself, unpacks and seals it there and swaps it in. Nothing the user can
// change after the check is ever used, and no path of the user's becomes part
// of a command. After the swap a keeper process of the step, still root, holds
// the old folder until the user's side tells it over the same input that the
// new program came up (the old folder goes) or that it must be put back (also
// when that side ends without a word), so a rollback needs no second prompt.
// The keeper holds the update lock as long as it keeps the old folder.
#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "config/compiled_context.h"
#include "lib/unique_fd.h"

namespace pelkin::update {

inline constexpr const char* kPrivilegedInstallFlag = "--install-update";
// Never looked up on PATH, where a folder of the user's may come first.
inline constexpr const char* kPkexec = "/usr/bin/pkexec";

// The user cannot change `path`: it and every folder above it belong to root,
// and none is writable by group or others. Only above the folder that holds
// `path` may a folder be sticky (such as /tmp, where others cannot rename what
// is not theirs): names are made and exchanged in that folder itself. `path`
// must be resolved.
Status trusted_by_root(const std::filesystem::path& path);

// The unprivileged side: asks for the rights through `pkexec` and hands the
// privileged step `signature` and the bytes of `package`. Returns the channel
// to the keeper of the old folder.
Result<UniqueFd> install_with_rights(const std::filesystem::path& package, std::string_view signature,
                                     const std::filesystem::path& install, const std::filesystem::path& pkexec);

// Words to the keeper. Both only send and read, so a process forked from a
// threaded one may call them.
inline constexpr char kCameUpWord = '1';
inline constexpr const char* kPutBackAnswer = "back";
// The new program came up: the old folder goes.
void tell_keeper_up(int keeper);
// True once the old folder is back in place.
bool keeper_puts_back(int keeper);

// The program was started as the privileged step.
bool is_privileged_install(int argc, char** argv);

// The privileged step: the updater settings and version of `config`; standard
// output gets "ok" or the reason of the failure. Exit status 0 when the new
// folder is in place, its keeper then waiting on the input.
int run_privileged_install(const CompiledConfig& config);

}  // namespace pelkin::update
