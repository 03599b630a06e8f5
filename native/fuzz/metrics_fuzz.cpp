// Any output of the fifteen metric command lines, split at NUL bytes.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ssh/metrics.h"

using namespace pelkin::ssh;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::string, 15> outputs;
  std::size_t at = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (++at == outputs.size()) break;
    } else {
      outputs[at] += static_cast<char>(data[i]);
    }
  }
  SystemInfo info = parse_system_info(outputs);
  (void)pelkin::to_text(info.to_json());
  FreeLine line = parse_free_line(outputs[8]);
  // The order of the division and the multiplication may move the last bit.
  if (line.total != 0) {
    const double expected = 100.0 * double(line.used) / double(line.total);
    if (std::fabs(line.percent - expected) > 1e-12 * expected) std::abort();
  } else if (line.percent != 0) {
    std::abort();
  }
  (void)read_unsigned<std::uint32_t>(outputs[0]);
  (void)read_unsigned<std::uint64_t>(outputs[0]);
  (void)read_decimal(outputs[0]);
  return 0;
}
