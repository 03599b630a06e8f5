#pragma once
// The install with administrator rights, for an install folder this user may
// not change. pkexec runs the install folder's own program (root's file, so
// as trusted as root) with the one fixed argument `--install-update`; the
// signature and the package reach it on its standard input. As root it reads
// the package once into a folder of its own beside the install, checks the
// signature with its compiled-in key and that the package is newer than
// itself, unpacks and seals it there and swaps it in. Nothing the user can
// change after the check is ever used, and no path of the user's becomes part
// of a command.
#include <filesystem>
#include <string_view>

#include "config/compiled_context.h"
#include "base/result.h"

namespace pelkin::update {

inline constexpr const char* kPrivilegedInstallFlag = "--install-update";

// The user cannot change `path`: it and every folder above it belong to root,
// and none is writable by group or others (a sticky folder such as /tmp keeps
// others from renaming what is not theirs). `path` must be resolved.
Status trusted_by_root(const std::filesystem::path& path);

// The unprivileged side: asks for the rights through `pkexec` and hands the
// privileged step `signature` and the bytes of `package`.
Status install_with_rights(const std::filesystem::path& package, std::string_view signature,
                           const std::filesystem::path& install, const std::filesystem::path& pkexec);

// The program was started as the privileged step.
bool is_privileged_install(int argc, char** argv);

// The privileged step: the updater settings and version of `config`; standard
// output gets "ok" or the reason of the failure. Exit status 0 when the new
// folder is in place.
int run_privileged_install(const CompiledConfig& config);

}  // namespace pelkin::update
