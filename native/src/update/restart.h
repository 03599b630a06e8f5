#pragma once
// Restarting into the newly installed program: every child process is ended,
// then the new program replaces this one (same process, same arguments).
#include <filesystem>
#include <optional>

#include "lib/result.h"

namespace pelkin::update {

// Tells the new program which old install folder to remove once it has started.
inline constexpr const char* kReplacedInstallVariable = "PELKIN_REPLACED_INSTALL";

// Returns only when the new program could not be started.
Error restart_into(const std::filesystem::path& program, const std::optional<std::filesystem::path>& replaced);

// The old folder named by a restart, read once at start and forgotten, so no child inherits it.
std::optional<std::filesystem::path> take_replaced_install();

}  // namespace pelkin::update
