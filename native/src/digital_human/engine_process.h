#pragma once
// Supervision of the local generation engine: finding an interpreter and the
// engine script, checking the port, starting the engine with its output in
// the log file, waiting until it answers, stopping it, and its health.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/clock.h"
#include "base/json.h"
#include "service.h"

namespace pelkin::digital_human {

// Where the engine is looked for and what it is started with. The program
// takes these from its own process; tests point them at a temporary folder.
struct EngineSite {
  std::optional<std::filesystem::path> resource_dir;  // the installed program's directory
  std::filesystem::path source_dir;                   // the native sources, fixed at build time
  std::optional<std::filesystem::path> working_dir;
  std::optional<std::filesystem::path> home;
  std::optional<std::string> virtual_env;
  std::optional<std::string> path;  // the PATH variable
};

EngineSite process_site();

// A TCP connection to 127.0.0.1:port is established within 500 ms.
bool is_port_alive(std::uint16_t port);
// A listening socket can be bound to 127.0.0.1:port (address reuse on).
bool is_port_bindable(std::uint16_t port);

// A `--version` text (already trimmed) names Python 3.9 or later.
bool is_supported_version(std::string_view version_text);
// Runs `interpreter --version` (bounded) and checks what it reports.
bool check_python_version(const std::filesystem::path& interpreter);
// VIRTUAL_ENV's interpreter, else the first "python3" on PATH, else the first "python".
std::optional<std::filesystem::path> find_interpreter(const EngineSite& site);
// The first of the script candidates that is a regular file; one in the
// working folder or its parent only where no other user could have put it
// (a skipped one is named on standard error).
std::optional<std::filesystem::path> find_script(const EngineSite& site);

// The commands. Start holds the mutex for its whole run.
Outcome start_engine(DigitalHumanService& service, const EngineSite& site, const Clock& clock);
Outcome stop_engine(DigitalHumanService& service);
Outcome health_check(DigitalHumanService& service);

}  // namespace pelkin::digital_human
