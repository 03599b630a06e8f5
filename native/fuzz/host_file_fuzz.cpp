// Whatever a host file holds: read back, written again, read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ssh/host_store.h"

using namespace pelkin::ssh;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto hosts = parse_hosts_file(std::string(reinterpret_cast<const char*>(data), size));
  if (!hosts) return 0;
  auto again = parse_hosts_file(hosts_file_text(*hosts));
  if (!again || hosts_file_text(*again) != hosts_file_text(*hosts)) std::abort();
  return 0;
}
