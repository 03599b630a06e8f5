#pragma once
// Running one command line on a host's session, in its own channel, and
// collecting its output. The session's reader carries the command, so waiting
// for its end holds no worker.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "session.h"
#include "ssh_manager.h"

namespace pelkin::ssh {

struct ExecLimits {
  std::chrono::milliseconds request{10000};  // channel opening and the exec request's reply
  std::optional<SteadyTime> deadline;        // the whole command; none waits for its end
  std::size_t output_cap = 8 * 1024 * 1024;  // bytes kept; the channel is closed beyond it
};

// Standard output and standard error in arrival order, decoded as UTF-8 once
// the command ended and trimmed of white space at both ends; or the failure.
using ExecDone = std::function<void(Result<std::string>)>;

extern const char* const not_connected_text;

// Starts `command` on the live session held for the host and returns; `done`
// gets the result when the command ends: with its exit status, its channel or
// its session. A session closed here gives what came, a connection lost before
// the command's end fails. `done` runs on the session's reader; on whichever
// thread closes the session (a disconnect's or a delete's worker, the
// keep-alive thread, a reconnect); or here when the command ends at once (no
// session: "未连接到该主机"). None of them holds a lock of the manager's or the
// session's then.
void start_exec(SshManager& manager, const std::string& host_id, const std::string& command, const ExecLimits& limits,
                ExecDone done);

// `start_exec` and the wait for its result.
Result<std::string> exec_command(SshManager& manager, const std::string& host_id, const std::string& command,
                                 const ExecLimits& limits);

extern const char* const output_cut_note;

}  // namespace pelkin::ssh
