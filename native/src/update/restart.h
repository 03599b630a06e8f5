#pragma once
// Restarting into the newly installed program: every child process is ended,
// then the new program replaces this one (same process, same arguments).
// While the old folder is kept, a watcher process waits for the new program
// to come up; should it end before that, the watcher puts the old folder back
// and starts the old program again. The update lock goes on to the new
// program and the watcher, and from the watcher to the old program it starts.
#include <filesystem>
#include <memory>
#include <optional>

#include "base/result.h"
#include "install.h"
#include "lib/unique_fd.h"

namespace pelkin::update {

// Tell the new program which old install folder to remove once it has come up,
// on which descriptor its watcher waits to hear that it has, and which one
// holds the update lock until then.
inline constexpr const char* kReplacedInstallVariable = "PELKIN_REPLACED_INSTALL";
inline constexpr const char* kUpdateWatchVariable = "PELKIN_UPDATE_WATCH";
inline constexpr const char* kUpdateLockVariable = "PELKIN_UPDATE_LOCK";

// Returns only when the new program could not be started. The old folder is
// back in place by then (when it was kept; the error says when it could not
// be); if this program had already ended its parts, the old program is
// started again in this process instead.
Error restart_into(const Swapped& swapped);

// What a restart handed this program: read once at start, before any thread
// runs, and removed, so no child inherits it.
struct Handover {
  std::optional<std::filesystem::path> replaced;
  int watch = -1;                  // the watcher's descriptor
  std::shared_ptr<UniqueFd> lock;  // the update lock, until this program has come up
};
Handover take_handover();

// Tells the watcher that the new program has come up: it ends and changes nothing.
void tell_watcher(int watch);

}  // namespace pelkin::update
