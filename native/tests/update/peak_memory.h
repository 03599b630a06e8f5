#pragma once
// The peak resident size of this process (VmHWM of /proc/self/status), which
// can be brought back down to the current size to measure one step.
#include <fstream>
#include <string>

namespace pelkin::testing {

inline long status_kib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// From here on, VmHWM counts from the current resident size.
inline long reset_peak_kib() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return status_kib("VmRSS");
}

inline long peak_kib() { return status_kib("VmHWM"); }

}  // namespace pelkin::testing
