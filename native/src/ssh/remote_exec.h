#pragma once
// Running one command line on a session, in its own channel, and collecting its output.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ssh_manager.h"
#include "base/result.h"
#include "session.h"

namespace pelkin::ssh {

struct ExecLimits {
  std::chrono::milliseconds request{10000};  // channel opening and the exec request's reply
  std::optional<SteadyTime> deadline;        // the whole command; none waits for its end
  std::size_t output_cap = 8 * 1024 * 1024;  // bytes kept; the channel is closed beyond it
};

// Standard output and standard error in arrival order, decoded as UTF-8 once
// the command ended and trimmed of white space at both ends. Ends with the
// exit status, the channel or the session: a session closed here returns what
// came, a connection lost before the command's end fails.
Result<std::string> run_command(Session& session, const std::string& command, const ExecLimits& limits);

extern const char* const not_connected_text;

// `run_command` on the session held for the host, looked up afresh; a session
// found lost is dropped from the table.
Result<std::string> exec_command(SshManager& manager, const std::string& host_id, const std::string& command,
                                 const ExecLimits& limits);

// Invalid sequences become U+FFFD, one for each maximal invalid part.
std::string decode_utf8_lossy(std::string_view bytes);
// Without Unicode white space at either end; `text` is valid UTF-8.
std::string_view trim_white_space(std::string_view text);

extern const char* const output_cut_note;

}  // namespace pelkin::ssh
