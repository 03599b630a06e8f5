#pragma once
// Host metrics: fifteen fixed command lines run one after another, their
// outputs parsed into one record.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/whole_number.h"
#include "ssh_manager.h"

namespace pelkin::ssh {

struct SystemInfo {
  std::string hostname, os, kernel, uptime, cpu_model;
  std::uint32_t cpu_cores = 1;
  double cpu_usage = 0;
  std::uint64_t mem_total = 0, mem_used = 0;
  double mem_usage = 0;
  std::uint64_t disk_total = 0, disk_used = 0;
  double disk_usage = 0;
  std::uint64_t swap_total = 0, swap_used = 0;
  std::array<double, 3> load_avg{0, 0, 0};
  std::uint64_t network_rx = 0, network_tx = 0;
  std::uint32_t processes = 0;
  std::string ip_address, arch;

  Json to_json() const;
};

// In the order they run; a Linux host answers them from /proc and its tools.
extern const std::array<std::string_view, 15> metric_command_lines;

// The record for the fifteen outputs (trimmed; empty for a command that failed).
SystemInfo parse_system_info(const std::array<std::string, 15>& outputs);

struct FreeLine {
  std::uint64_t total = 0, used = 0;
  double percent = 0;
};
FreeLine parse_free_line(std::string_view line);

// An optional "+" and decimal digits only, within the type's range.
template <std::unsigned_integral T>
std::optional<T> read_unsigned(std::string_view text) {
  return whole_number<T>(text, LeadingPlus::allowed);
}
// Decimal notation with optional sign, fraction and exponent.
std::optional<double> read_decimal(std::string_view text);

// Fails only when no session is held for the host; every later failure gives defaults.
Result<SystemInfo> get_system_info(SshManager& manager, const std::string& host_id);

}  // namespace pelkin::ssh
