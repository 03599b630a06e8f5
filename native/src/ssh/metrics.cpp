/*
 * Turns the text printed by a fixed list of shell commands into one record of host figures.
 * `get_system_info` runs the commands in sequence and stores each output under its command's
 * index; `parse_system_info` then picks them out by the names in `Line`, which must keep the same
 * order. Parsing has no failure result: a number that is missing or malformed becomes a default,
 * mostly zero, so a zero can also mean "unknown".
 */
#include "metrics.h"

#include <charconv>
#include <vector>

#include "remote_exec.h"

namespace pelkin::ssh {

const std::array<std::string_view, 15> metric_command_lines = {
    "hostname",
    "cat /etc/os-release 2>/dev/null | grep PRETTY_NAME | cut -d'\"' -f2 || uname -s",
    "uname -r",
    "uname -m",
    "uptime -p 2>/dev/null | sed 's/up //' || echo unknown",
    "grep 'model name' /proc/cpuinfo 2>/dev/null | head -1 | cut -d':' -f2 | sed 's/^ //'",
    "nproc 2>/dev/null || echo 1",
    "top -bn1 2>/dev/null | grep 'Cpu(s)' | awk '{print $2}' | head -1 || echo 0",
    "free -b 2>/dev/null | grep Mem",
    "free -b 2>/dev/null | grep Swap",
    "df -B1 / 2>/dev/null | tail -1",
    "cat /proc/loadavg",
    "cat /proc/net/dev 2>/dev/null | grep -v lo | tail -1",
    "ps aux 2>/dev/null | wc -l",
    "hostname -I 2>/dev/null | awk '{print $1}' || echo unknown",
};

namespace {

// Unscoped so that the names index the output array directly, from `hostname` at 0 to `ip` at 14.
// A command added or moved in the list above needs the same change here.
enum Line {
  hostname,
  os,
  kernel,
  arch,
  uptime,
  cpu_model,
  cpu_cores,
  cpu_usage,
  mem,
  swap,
  disk,
  load,
  net,
  procs,
  ip
};

// The views point into `text`, which must outlive them.
std::vector<std::string_view> fields(std::string_view text) {
  std::vector<std::string_view> out;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    // Trailing blanks leave an empty span, which is not a field.
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

double percent_of(std::uint64_t used, std::uint64_t total) {
  // 2000 of 8000 gives 25; a zero total, as on a host without swap, gives 0 rather than NaN.
  return total == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(total) * 100.0;
}

}  // namespace

std::optional<double> read_decimal(std::string_view text) {
  // The shape is checked by hand first because `from_chars` alone would also accept "inf" and
  // "nan". "5." and ".5" pass; "." and "1e" do not.
  std::string_view rest = text;
  if (rest.starts_with('+') || rest.starts_with('-')) rest.remove_prefix(1);
  auto digits = [&] {
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    rest.remove_prefix(n);
    return n;
  };
  std::size_t whole = digits(), fraction = 0;
  if (rest.starts_with('.')) {
    rest.remove_prefix(1);
    fraction = digits();
  }
  if (whole + fraction == 0) return std::nullopt;
  if (rest.starts_with('e') || rest.starts_with('E')) {
    rest.remove_prefix(1);
    if (rest.starts_with('+') || rest.starts_with('-')) rest.remove_prefix(1);
    if (digits() == 0) return std::nullopt;
  }
  if (!rest.empty()) return std::nullopt;
  // `from_chars` takes a leading minus but not a plus.
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A well-formed number outside the range of a double, such as "1e999", ends here.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

FreeLine parse_free_line(std::string_view line) {
  auto f = fields(line);
  // The label is field 0, so "Mem: 8000 2000" gives total 8000, used 2000 and 25 percent; a
  // shorter line leaves all three at zero.
  if (f.size() < 3) return {};
  FreeLine out;
  out.total = read_unsigned<std::uint64_t>(f[1]).value_or(0);
  out.used = read_unsigned<std::uint64_t>(f[2]).value_or(0);
  out.percent = percent_of(out.used, out.total);
  return out;
}

SystemInfo parse_system_info(const std::array<std::string, 15>& o) {
  SystemInfo info;
  info.hostname = o[hostname];
  info.os = o[os];
  info.kernel = o[kernel];
  info.arch = o[arch];
  info.uptime = o[uptime];
  info.cpu_model = o[cpu_model];
  info.cpu_cores = read_unsigned<std::uint32_t>(o[cpu_cores]).value_or(1);
  info.cpu_usage = read_decimal(o[cpu_usage]).value_or(0);
  auto memory = parse_free_line(o[mem]);
  info.mem_total = memory.total, info.mem_used = memory.used, info.mem_usage = memory.percent;
  auto swapped = parse_free_line(o[swap]);
  info.swap_total = swapped.total, info.swap_used = swapped.used;
  // The share is computed from the size and used columns, not taken from the percentage `df`
  // prints.
  if (auto f = fields(o[disk]); f.size() >= 4) {
    info.disk_total = read_unsigned<std::uint64_t>(f[1]).value_or(0);
    info.disk_used = read_unsigned<std::uint64_t>(f[2]).value_or(0);
    info.disk_usage = percent_of(info.disk_used, info.disk_total);
  }
  auto loads = fields(o[load]);
  for (std::size_t i = 0; i < 3 && i < loads.size(); ++i) info.load_avg[i] = read_decimal(loads[i]).value_or(0);
  // After the interface name come eight receive columns and then the transmit ones, so the byte
  // counts are fields 1 and 9.
  if (auto f = fields(o[net]); f.size() >= 10) {
    info.network_rx = read_unsigned<std::uint64_t>(f[1]).value_or(0);
    info.network_tx = read_unsigned<std::uint64_t>(f[9]).value_or(0);
  }
  info.processes = read_unsigned<std::uint32_t>(o[procs]).value_or(0);
  info.ip_address = o[ip];
  return info;
}

Json SystemInfo::to_json() const {
  // Inside the member function these names mean the record's fields, which hide the enumerators of
  // `Line`.
  return Json{{"hostname", hostname},
              {"os", os},
              {"kernel", kernel},
              {"uptime", uptime},
              {"cpu_model", cpu_model},
              {"cpu_cores", cpu_cores},
              {"cpu_usage", cpu_usage},
              {"mem_total", mem_total},
              {"mem_used", mem_used},
              {"mem_usage", mem_usage},
              {"disk_total", disk_total},
              {"disk_used", disk_used},
              {"disk_usage", disk_usage},
              {"swap_total", swap_total},
              {"swap_used", swap_used},
              {"load_avg", Json::array({load_avg[0], load_avg[1], load_avg[2]})},
              {"network_rx", network_rx},
              {"network_tx", network_tx},
              {"processes", processes},
              {"ip_address", ip_address},
              {"arch", arch}};
}

Result<SystemInfo> get_system_info(SshManager& manager, const std::string& host_id) {
  if (!manager.holds_session(host_id)) return fail(not_connected_text);
  std::array<std::string, 15> outputs;
  for (std::size_t i = 0; i < metric_command_lines.size(); ++i) {
    ExecLimits limits;
    limits.request = manager.timeouts().request;
    // Set anew in each round, so a slow command does not use up the time of those after it; the
    // whole run may take up to about fifteen times this bound.
    limits.deadline = std::chrono::steady_clock::now() + manager.timeouts().metric_command;
    // Blocks until the result is delivered, so this must not run on the session's reader thread,
    // which has to deliver it.
    auto out = exec_command(manager, host_id, std::string(metric_command_lines[i]), limits);
    // A failed command leaves its slot empty and the loop goes on, even if the session has ended
    // meanwhile.
    if (out) outputs[i] = std::move(*out);
  }
  return parse_system_info(outputs);
}

}  // namespace pelkin::ssh
